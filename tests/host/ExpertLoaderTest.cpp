// Loading experts from shared modules through their entry point.
#include "host/model/HostIDE.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

namespace {

// The test experts are shared modules found in the folder the build passes in as TOLVANE_BIN_DIR.
std::string TestExpert(const std::string& Name) { return std::string(TOLVANE_BIN_DIR) + "/" + Name + ".so"; }

}  // namespace

TEST(ExpertLoader, ReportsEveryWayAnExpertFailsToLoad) {
    struct Case {
        const char* Name;
        std::string FileName;
        std::string ErrorPart;
    };
    const Case Cases[] = {
        {"no such file", TestExpert("host_no_such_expert"), "Cannot load expert"},
        {"no entry point", TestExpert("host_test_expert_no_entry"), "no entry point INITWIZARD0001"},
        {"entry point answers false", TestExpert("host_test_expert_answers_false"), "failed"},
        {"entry point raises", TestExpert("host_test_expert_raises"), "the expert cannot start here"},
    };
    // One IDE takes all four failures in turn, so each also shows that the one before did no
    // lasting harm.
    THostIDE IDE;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_FALSE(IDE.LoadExpert(C.FileName));
        // A failed load still leaves an entry, the newest at the back, which keeps the file name
        // and the reason. LoadExpert itself only answers false.
        TExpertModule Expert = IDE.Experts().back();
        EXPECT_EQ(Expert.FileName, C.FileName);
        EXPECT_FALSE(Expert.Loaded);
        EXPECT_NE(Expert.Error.find(C.ErrorPart), std::string::npos) << Expert.Error;
    }
    EXPECT_TRUE(IDE.Wizards().empty());
}

TEST(ExpertLoader, LoadedExpertRunsThroughItsKeyAndIsTerminated) {
    THostIDE IDE;
    const std::string FileName = TestExpert("host_test_expert_works");
    ASSERT_TRUE(IDE.LoadExpert(FileName)) << IDE.Experts().back().Error;
    // The refusal must leave the first load alone, which the checks on its entry, the single
    // wizard and the single action confirm.
    EXPECT_FALSE(IDE.LoadExpert(FileName));  // once only
    EXPECT_TRUE(IDE.Experts().front().Loaded);
    EXPECT_EQ(IDE.Wizards().size(), 1u);
    EXPECT_EQ(IDE.ActionList()->ActionCount(), 1);

    // Ctrl+J goes through the key binding the expert registered, and its command leaves one
    // message as proof that it ran.
    EXPECT_TRUE(IDE.PressShortCut(ShortCut('J', ssCtrl)));
    ASSERT_EQ(IDE.MessageView().Messages().size(), 1u);
    EXPECT_EQ(IDE.MessageView().Messages()[0].Message, "working command ran");

    // Unloading keeps the entry in the list but marks it as not loaded, and takes the expert's
    // wizard and key binding away.
    IDE.UnloadExperts();
    EXPECT_FALSE(IDE.Experts().front().Loaded);
    EXPECT_TRUE(IDE.Wizards().empty());
    EXPECT_TRUE(IDE.KeyBindings().empty());
}
