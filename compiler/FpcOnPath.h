#pragma once
// The installed Free Pascal compiler, fpc on the PATH, asked what it says of its target. It
// runs fpc twice and reads what it prints; nothing of the toolkit.

#include "compiler/FpcConfig.h"

#include <optional>

// From `fpc -iTP -iTO -iV` and `fpc -PB`; nothing when fpc is not on the PATH or says nothing.
std::optional<TFpcTarget> InstalledFpcTarget();
