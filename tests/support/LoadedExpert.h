#pragma once
// The host IDE with the real Tolvane module loaded into it, over a registry of the test's own: the
// fixture of the tests that run a command through its action.
#include "host/model/HostIDE.h"
#include "platform/vcl/ActnList.h"
#include "tests/support/PrivateRegistry.h"

#include <gtest/gtest.h>

#include <string>

extern const std::string TolvaneModuleFile;

class TLoadedExpert : public ::testing::Test {
protected:
    // A fixture that prepares the IDE or the disk first calls this at the end of its own SetUp.
    void SetUp() override;
    // Null when the module registered no action of that name.
    TAction* Action(const std::string& Name) const;

    TPrivateRegistry Registry;
    THostIDE IDE;
};
