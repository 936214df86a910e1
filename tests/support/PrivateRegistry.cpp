/*
 * Points TOLVANE_IDE_REGISTRY at a file in the object's own folder, then puts the earlier value
 * back, or unsets a variable that had none.
 */
#include "tests/support/PrivateRegistry.h"

#include <cstdlib>

TPrivateRegistry::TPrivateRegistry() : FFileName(FDir / "registry.reg") {
    if (const char* Previous = std::getenv("TOLVANE_IDE_REGISTRY")) FPrevious = Previous;
    setenv("TOLVANE_IDE_REGISTRY", FFileName.c_str(), 1);
}

TPrivateRegistry::~TPrivateRegistry() {
    if (FPrevious)
        setenv("TOLVANE_IDE_REGISTRY", FPrevious->c_str(), 1);
    else
        unsetenv("TOLVANE_IDE_REGISTRY");
}
