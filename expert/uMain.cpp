// the wizard entry arrives with its issue
