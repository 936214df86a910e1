// Rename Unit through its action, with the real module loaded into the IDE.
#include "host/model/Module.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "tests/support/HostText.h"
#include "tests/support/LoadedExpert.h"
#include "tests/support/RenameProject.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Runs the RenameUnit action with a scripted user in place of the dialogs. A test queues the file
// name and the answers before Execute, then looks at the files on disk, the message lines and the
// questions the user was asked.
class RenameUnitCommand : public TLoadedExpert {
protected:
    TAction* RenameUnit() { return Action("RenameUnit"); }

    TTempDir Dir;
    TScriptedUser User;
};

TEST_F(RenameUnitCommand, RenamesTheCurrentUnitAndCorrectsItsUses) {
    WriteProject(Dir);
    ASSERT_TRUE(IDE.OpenProject(Dir / "Project1.dpr", true));
    ASSERT_TRUE(IDE.OpenFile(Dir / "Unit1.pas"));
    // Both replies must be queued before Execute: the new file name first, then the yes to the
    // question whether to scan for uses.
    User.FileNames.push_back(Dir / "Unit2.pas");
    User.Answers.push_back(IDYES);
    ASSERT_NE(RenameUnit(), nullptr);

    EXPECT_TRUE(RenameUnit()->Execute());

    EXPECT_EQ(IDE.CurrentModule()->GetFileName(), Dir / "Unit2.pas");
    // The form and the compiled unit of the old name have to go along with the source.
    for (const char* Old : {"Unit1.pas", "Unit1.dfm", "Unit1.dcu"}) EXPECT_FALSE(fs::exists(Dir / Old)) << Old;
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_EQ(User.Questions[0].Text, ScanQuestion);
    EXPECT_EQ(MessageLines(IDE), (std::vector<std::string>{
                                     MessageLine(Dir / "Unit3.pas", "Replaced Unit1 with Unit2", 6, 12),
                                     MessageLine(Dir / "Unit4.pas", "Replaced Unit1 with Unit2", 11, 3),
                                 }));
    // Saved, and closed again: the user never opened it.
    EXPECT_NE(Dir.Read("Unit3.pas").find("Classes, Unit2;"), std::string::npos);
    EXPECT_FALSE(IDE.FindOpenModule(Dir / "Unit3.pas"));
}

TEST_F(RenameUnitCommand, WithoutACurrentModuleTheHandlerFailsItsAssertion) {
    ASSERT_NE(RenameUnit(), nullptr);
    RenameUnit()->Update();
    // Update disables the action when no module is current.
    EXPECT_FALSE(RenameUnit()->Enabled());
    try {
        // Calls the handler directly, because the action is disabled and the test is about the
        // handler's own check.
        RenameUnit()->OnExecute(RenameUnit());
        ADD_FAILURE() << "no assertion failure";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "Assertion failure (uMain)");
    }
    // The assertion comes before any prompt, so the user is asked nothing.
    EXPECT_TRUE(User.Prompts.empty());
}

}  // namespace
