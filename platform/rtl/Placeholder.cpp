// placeholder until the platform sources land
