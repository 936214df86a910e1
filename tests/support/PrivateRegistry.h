#pragma once
// A registry file of the test's own while it lives: the cases of one test program share one otherwise,
// and CTest runs them side by side.
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

class TPrivateRegistry {
public:
    TPrivateRegistry();  // not copied: it owns its folder
    ~TPrivateRegistry();

    const std::string& FileName() const { return FFileName; }

private:
    TTempDir FDir;
    std::string FFileName;
    std::optional<std::string> FPrevious;
};
