/*
 * Loads the module into the fixture's IDE before a test's body runs, and finds an action by its
 * exact, case-sensitive name.
 */
#include "tests/support/LoadedExpert.h"

const std::string TolvaneModuleFile = std::string(TOLVANE_BIN_DIR) + "/libtolvane.so";

void TLoadedExpert::SetUp() { ASSERT_TRUE(IDE.LoadExpert(TolvaneModuleFile)) << IDE.Experts().back().Error; }

TAction* TLoadedExpert::Action(const std::string& Name) const {
    TActionList* List = IDE.ActionList();
    for (int I = 0; I < List->ActionCount(); ++I)
        if (List->Actions(I)->Name() == Name) return List->Actions(I);
    return nullptr;
}
