// Find Project through its action, with the real module loaded into the IDE
// and the picker answered by a script.
#include "tests/support/LoadedExpert.h"
#include "tests/support/TempDir.h"

#include "host/model/ProjectGroup.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace {

// Each test runs the FindProject action while a script in Application->OnShowModal plays the user
// in the picker. SetUp writes the files and stores the search path before the module loads, then
// opens Other.dpr, which the action is to replace or leave alone. Choose installs the script,
// executes the action and leaves the dialog's class name in Shown, after which GroupProjects reads
// back what the IDE has open. The handlers sit in the global Application and hold the fixture's
// address, so TearDown clears them.
class FindProjectCommand : public TLoadedExpert {
protected:
    void SetUp() override {
        Tree.File("projects/App.dpr", "program App;\nbegin\nend.\n");
        Tree.File("projects/sub/Pkg.dpk", "package Pkg;\nend.\n");
        Tree.File("projects/Group.BPG", "PROJECTS = Zed.exe\n\nZed.exe: Zed.dpr\n");
        Tree.File("projects/Zed.dpr", "program Zed;\nbegin\nend.\n");
        Tree.File("other/Other.dpr", "program Other;\nbegin\nend.\n");
        // Only the projects folder and what lies below it are searched. Other.dpr is outside it,
        // yet it is among the five entries Choose counts, because its project is open.
        SaveProjectSearchPath(Tree / "projects");
        // A new group is discarded when another opens, so that the search
        // finds the fixture's files only.
        Application->OnMessageBox = [](const std::string&, const std::string&, int) { return IDNO; };
        TLoadedExpert::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the IDE is used.
        if (HasFatalFailure()) return;
        // A group of its own is open already: opening a project replaces it.
        ASSERT_TRUE(IDE.OpenProject(Tree / "other/Other.dpr", true));
    }
    void TearDown() override {
        Application->OnShowModal = nullptr;
        Application->OnMessageBox = nullptr;
    }

    TAction* FindProject() { return Action("FindProject"); }

    // Lists every entry (each holds a "."), selects the named ones and clicks
    // OK, or Cancel when none are named.
    void Choose(std::vector<std::string> Names) {
        // Names is captured by value because the handler stays installed after Choose has
        // returned.
        Application->OnShowModal = [this, Names](TObject& Object) {
            TForm& Form = dynamic_cast<TForm&>(Object);
            Shown = Form.ClassName();
            Form.Window()->show();
            auto& List = dynamic_cast<TListBox&>(*Form.FindComponent("lbUnits"));
            // Typing waits until the caption is the bare title, so that the count below is not
            // taken too early.
            QTest::qWaitFor([&] { return Form.Caption() == "Find Project"; }, 30000);
            QTest::keyClicks(dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Edit(), ".");
            EXPECT_EQ(List.Count(), 5);  // App.dpr, Group.BPG, Other.dpr, Pkg.dpk, Zed.dpr
            // No name begins with ".", so typing it selects the first row. Left selected, App.dpr
            // in row 0 would come before a chosen Pkg.dpk and be opened in its place.
            List.SetSelected(0, false);
            for (int I = 0; I < List.Count(); ++I)
                if (std::find(Names.begin(), Names.end(), List.Items(I)) != Names.end()) List.SetSelected(I, true);
            dynamic_cast<TButton&>(*Form.FindComponent(Names.empty() ? "btnCancel" : "btnOK")).Click();
            return Form.ModalResult();
        };
        // The dialog has run to its end when Execute returns, so callers can check Shown and the
        // group straight after Choose.
        FindProject()->Execute();
    }

    std::vector<std::string> GroupProjects() {
        std::vector<std::string> Files;
        for (int I = 0; I < IDE.ProjectGroup()->GetProjectCount(); ++I)
            Files.push_back(IDE.ProjectGroup()->GetProject(I)->GetFileName());
        return Files;
    }

    TTempDir Tree;
    std::string Shown;
};

TEST_F(FindProjectCommand, OpensTheFirstChosenGroupOrProject) {
    // In the last case the names are given as Zed, Pkg, App, but Choose selects by walking the
    // rows, and App.dpr is row 0, so App alone is opened.
    struct TCase {
        const char* Name;
        std::vector<std::string> Chosen;
        std::string Group;                  // the IDE's group afterwards
        std::vector<std::string> Projects;  // its projects
    } Cases[] = {
        {"a group file in capitals opens as a file", {"Group.BPG"}, "projects/Group.BPG", {"projects/Zed.dpr"}},
        {"a program opens in a new group", {"App.dpr"}, "projects/AppGroup.bpg", {"projects/App.dpr"}},
        {"a package opens in a new group", {"Pkg.dpk"}, "projects/sub/PkgGroup.bpg", {"projects/sub/Pkg.dpk"}},
        {"only the first in list order",
         {"Zed.dpr", "Pkg.dpk", "App.dpr"},
         "projects/AppGroup.bpg",
         {"projects/App.dpr"}},
    };
    ASSERT_NE(FindProject(), nullptr);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every case starts from the same open project; the previous case has replaced it, and the
        // list must hold Other.dpr again to reach five entries.
        ASSERT_TRUE(IDE.OpenProject(Tree / "other/Other.dpr", true));
        Choose(C.Chosen);
        EXPECT_EQ(Shown, "TFrmProjectFinder");
        ASSERT_TRUE(IDE.ProjectGroup());
        EXPECT_EQ(IDE.ProjectGroup()->GetFileName(), Tree / C.Group);
        std::vector<std::string> Expected;
        for (const std::string& P : C.Projects) Expected.push_back(Tree / P);
        EXPECT_EQ(GroupProjects(), Expected);
    }
}

TEST_F(FindProjectCommand, CancelOpensNothing) {
    ASSERT_NE(FindProject(), nullptr);
    Choose({});
    EXPECT_EQ(Shown, "TFrmProjectFinder");
    // The project opened in SetUp is still the only one, so cancelling has neither added to the
    // group nor closed it.
    EXPECT_EQ(GroupProjects(), std::vector<std::string>{Tree / "other/Other.dpr"});
}

}  // namespace
