// The Find Project picker: what its scan finds under the kept directories, how
// "&Path..." changes them, and how it fails over a bad stored value.
#include "tests/finder/FinderTestSupport.h"

#include "finder/uProjectFinder.h"
#include "host/model/HostIDE.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "settings/SettingsStore.h"
#include "settings/uFrmProjectsPath.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Opens up the picker's protected members for the tests and steps into GetSearchDirs, which the
// scan calls on its own thread, to count the scans and to hold the first one.
class TTestProjectFinder : public TInspected<TFrmProjectFinder> {
public:
    TTestProjectFinder() : TInspected(nullptr) {}

    const std::string& ProjectSearchPath() const { return FProjectSearchPath; }
    using TFrmProjectFinder::btnPathClick;

    // The first scan waits in GetSearchDirs until it is asked to stop.
    static inline bool HoldFirstScan = false;
    // Atomic because the scan thread raises it while the test thread reads it.
    std::atomic<int> Scans{0};

protected:
    void GetSearchDirs(TStringList& List) override {
        // The count goes up whether or not a hold is set, as it stands left of the &&. The old
        // value is 0 only for the first call, so a restarted scan passes straight through.
        if (Scans++ == 0 && HoldFirstScan) {
            TThread* Scan = FScanThread.get();
            while (!Scan->Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A held scan still asks for the real directories once released, but by then it is marked
        // as terminated.
        TFrmProjectFinder::GetSearchDirs(List);
    }
};

// Reads the registry afresh, so a test can tell what was saved from what the form merely keeps in
// its field. "(none)" sets a missing value apart from a stored empty one.
std::string StoredPath() {
    TRegistry Reg(KEY_READ);
    return Reg.OpenKey(SettingsKey, false) && Reg.ValueExists(ProjectSearchPathValue)
               ? Reg.ReadString(ProjectSearchPathValue)
               : "(none)";
}

class ProjectFinderTest : public ::testing::Test {
protected:
    // The application and the static flag outlive each test. A handler left behind would refer to
    // a fixture that is gone, and a flag left set would hold the next form's first scan too.
    void TearDown() override {
        Application->OnShowModal = nullptr;
        Application->OnException = nullptr;
        TTestProjectFinder::HoldFirstScan = false;
    }

    // For tests that need the finished list. Those that look at a scan under way create the form
    // themselves.
    TFormPtr<TTestProjectFinder> Open() {
        TFormPtr<TTestProjectFinder> Finder = TForm::Create<TTestProjectFinder>();
        Finder->WaitForScan();
        return Finder;
    }
    static void Type(TTestProjectFinder& F, const char* Text) { QTest::keyClicks(F.edUnitName->Edit(), Text); }
    // The paths dialog answers: the paths it was given, then OK with New, or Cancel.
    void AnswerPaths(std::optional<std::string> New) {
        // The lambda runs later, when the button opens the dialog, so New is captured by value.
        // The cast to a reference throws if some other form is shown.
        Application->OnShowModal = [this, New](TObject& Object) {
            auto& Paths = dynamic_cast<TFrmProjectsPath&>(Object);
            Given = Paths.Paths();
            if (!New) return mrCancel;
            Paths.SetPaths(*New);
            return mrOk;
        };
    }

    // Members are built in this order and destroyed in reverse, so the private registry and the
    // directory tree are there before the IDE and outlast it.
    TPrivateRegistry Registry;
    TTempDir Tree;
    THostIDE IDE;
    // Differs from an empty path, so a dialog that never opened cannot pass for one that was given
    // nothing.
    std::string Given = "(not shown)";
};

// Six files give four entries: Unit1.pas is no project, and the two Same.dpr share one entry.
TEST_F(ProjectFinderTest, FindsProjectsPackagesAndGroupsOnEveryLevel) {
    Tree.File("one/App.dpr");
    Tree.File("one/App.bpg");
    Tree.File("one/a/b/Deep.dpk");
    Tree.File("one/a/Same.dpr");
    Tree.File("one/a/Unit1.pas");
    Tree.File("two/Same.dpr");
    // Stored as the user typed it: no trailing delimiter.
    SaveProjectSearchPath(ExcludeTrailingPathDelimiter(Tree / "one") + "," + Tree / "two");
    auto F = Open();
    EXPECT_EQ(F->Entries(),
              (TEntries{
                  {"App.bpg", Tree / "one/App.bpg"},  // a group and a project of one name
                  {"App.dpr", Tree / "one/App.dpr"},
                  {"Deep.dpk", Tree / "one/a/b/Deep.dpk"},
                  {"Same.dpr", Tree / "two/Same.dpr"},  // the listed directories before their subdirectories
              }));
    EXPECT_EQ(F->Caption(), "Find Project");
    // "Same" has no "p" of its own, so it is found only through ".dpr"; by bare names the count
    // would be 3.
    Type(*F, "p");
    EXPECT_EQ(F->lbUnits->Count(), 4) << "names are listed with their extensions";
}

// The link makes one/a/loop lead back to one, so the same file can be reached by ever longer
// paths. It must appear once, under the shortest.
TEST_F(ProjectFinderTest, ALinkBackUpTheTreeEndsTheScanNormally) {
    Tree.File("one/a/App.dpr");
    Tree.Link(Tree / "one", "one/a/loop");
    SaveProjectSearchPath(Tree / "one");
    auto F = Open();
    EXPECT_EQ(F->Entries(), (TEntries{{"App.dpr", Tree / "one/a/App.dpr"}}));
    EXPECT_EQ(F->Caption(), "Find Project");
}

TEST_F(ProjectFinderTest, NoDirectoriesAndNoProjectGiveAnEmptyListAndThePlainCaption) {
    // Not through Open(), which would wait until the running mark had gone.
    TFormPtr<TTestProjectFinder> F = TForm::Create<TTestProjectFinder>();
    EXPECT_EQ(F->Caption(), "Find Project  (Running..)");
    F->WaitForScan();
    EXPECT_TRUE(F->Entries().empty());
    EXPECT_EQ(F->lbUnits->Count(), 0);
    EXPECT_EQ(F->Caption(), "Find Project");
    EXPECT_EQ(F->ProjectSearchPath(), "");
}

// No search path is saved here, so the entry can come only from the IDE's open project.
TEST_F(ProjectFinderTest, TheActiveProjectIsListedOutsideTheDirectories) {
    Tree.File("elsewhere/Main.dpr", "program Main;\nbegin\nend.\n");
    ASSERT_TRUE(IDE.OpenProject(Tree / "elsewhere/Main.dpr", true));
    auto F = Open();
    EXPECT_EQ(F->Entries(), (TEntries{{"Main.dpr", Tree / "elsewhere/Main.dpr"}}));
}

TEST_F(ProjectFinderTest, NewPathsWhileTheFirstScanRunsRestartItAndAreSaved) {
    Tree.File("old/Old.dpr");
    Tree.File("new dir/New.dpr");
    SaveProjectSearchPath(Tree / "old");
    // Must be set before the form is created, because construction starts the first scan. That
    // scan then ends only if the new paths stop it.
    TTestProjectFinder::HoldFirstScan = true;
    TFormPtr<TTestProjectFinder> F = TForm::Create<TTestProjectFinder>();
    // Quoted because of the blank in the directory name; the quotes are kept in the field and in
    // the registry, while the scan looks in the bare directory.
    const std::string NewPaths = "\"" + Tree / "new dir" + "\"";
    AnswerPaths(NewPaths);
    F->btnPath->Click();
    EXPECT_EQ(Given, Tree / "old");
    F->WaitForScan();
    EXPECT_EQ(F->Scans, 2);
    EXPECT_EQ(F->Entries(), (TEntries{{"New.dpr", Tree / "new dir/New.dpr"}}));
    EXPECT_EQ(F->Caption(), "Find Project") << "the second scan ended";
    EXPECT_EQ(F->ProjectSearchPath(), NewPaths);
    EXPECT_EQ(StoredPath(), NewPaths);
}

TEST_F(ProjectFinderTest, NewPathsClearTheListWhichFillsAgainWhenTheScanEnds) {
    Tree.File("old/Old.dpr");
    Tree.File("new/Odd.dpr");
    SaveProjectSearchPath(Tree / "old");
    auto F = Open();
    F->Window()->show();
    // One letter selects Old.dpr and completes the edit to the full name, which is the text found
    // there after the list is cleared.
    Type(*F, "o");
    ASSERT_EQ(F->lbUnits->Count(), 1);
    ASSERT_TRUE(F->btnOK->Enabled());
    AnswerPaths(Tree / "new");
    F->btnPath->Click();
    EXPECT_EQ(F->lbUnits->Count(), 0);
    EXPECT_FALSE(F->btnOK->Enabled()) << "nothing left to choose";
    EXPECT_EQ(F->edUnitName->Text(), "Old.dpr") << "the edit keeps its text";
    EXPECT_EQ(F->Caption(), "Find Project") << "not reset by the new scan";
    F->WaitForScan();
    ASSERT_EQ(F->lbUnits->Count(), 1);
    // Odd.dpr matches the typed "o" but not the completed "Old.dpr", so the refilled list goes by
    // what was typed.
    EXPECT_EQ(F->lbUnits->Items(0), "Odd.dpr");
}

TEST_F(ProjectFinderTest, CancelInThePathsDialogChangesNothing) {
    Tree.File("old/Old.dpr");
    SaveProjectSearchPath(Tree / "old");
    auto F = Open();
    F->Window()->show();
    Type(*F, "o");
    AnswerPaths(std::nullopt);
    F->btnPath->Click();
    // Proves the dialog did open, so the unchanged values below are due to Cancel.
    EXPECT_EQ(Given, Tree / "old");
    EXPECT_EQ(F->Scans, 1);
    EXPECT_EQ(F->lbUnits->Count(), 1);
    EXPECT_EQ(F->ProjectSearchPath(), Tree / "old");
    EXPECT_EQ(StoredPath(), Tree / "old");
}

TEST_F(ProjectFinderTest, AFailedSaveReachesTheErrorDisplayAndStartsNoScan) {
    Tree.File("old/Old.dpr");
    SaveProjectSearchPath(Tree / "old");
    auto F = Open();
    Tree.File("blocker");
    // Changed only after Open(), so that the form has read its path and finished a scan with a
    // working registry.
    setenv("TOLVANE_IDE_REGISTRY", (Tree / "blocker/registry.reg").c_str(), 1);  // its folder cannot be made
    std::vector<std::string> Shown;
    Application->OnException = [&](const std::exception& E) { Shown.push_back(E.what()); };
    AnswerPaths(Tree / "new");
    static_cast<QPushButton*>(F->btnPath->Widget())->click();  // as the user clicks it
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_EQ(F->Scans, 1);
    // Shows the handler's order: the field is set first, then the save raises, and the list and
    // the scan are not touched.
    EXPECT_EQ(F->ProjectSearchPath(), Tree / "new") << "kept, though neither saved nor scanned";
    EXPECT_EQ(F->Entries(), (TEntries{{"Old.dpr", Tree / "old/Old.dpr"}}));
    // Called directly, the handler lets the exception out; through the button's click it ended in
    // OnException instead.
    EXPECT_THROW(F->btnPathClick(F->btnPath), ERegistryException) << "the handler itself raises";
}

TEST_F(ProjectFinderTest, AStoredPathOfTheWrongTypeFailsTheConstructionAndSavesTheSize) {
    {
        // The inner scope closes the writing key before the form reads the value.
        TRegistry Reg(KEY_READ | KEY_WRITE);
        ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
        Reg.WriteInteger(ProjectSearchPathValue, 7);
    }
    EXPECT_THROW(TForm::Create<TTestProjectFinder>(), ERegistryException);
    TRegistry Reg(KEY_READ);
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, false));
    // The designed width, as in the Layout test: the size is written even though the constructor
    // threw.
    EXPECT_EQ(Reg.ReadInteger("TFrmProjectFinder-Width"), 305);
    EXPECT_THROW(Reg.ReadString(ProjectSearchPathValue), ERegistryException) << "the value stays";
}

TEST_F(ProjectFinderTest, Layout) {
    auto F = Open();
    EXPECT_EQ(F->ClassName(), "TFrmProjectFinder");
    EXPECT_EQ(F->Width(), 305);
    EXPECT_EQ(F->Height(), 340);
    EXPECT_EQ(F->Constraints().MinWidth, 200);
    EXPECT_EQ(F->Constraints().MinHeight, 200);
    EXPECT_EQ(F->btnPath->Caption(), "&Path...");
    F->Window()->show();
    // Both positions are mapped to the window, so they can be compared whatever the buttons'
    // parents are.
    const QPoint PathAt = F->btnPath->Widget()->mapTo(F->Window(), QPoint(0, 0));
    const QPoint OKAt = F->btnOK->Widget()->mapTo(F->Window(), QPoint(0, 0));
    EXPECT_EQ(F->btnPath->Widget()->size(), QSize(48, 25));
    EXPECT_EQ(PathAt.y(), OKAt.y()) << "level with OK";
    EXPECT_LT(PathAt.x(), F->lbUnits->Widget()->width() / 2) << "at the left";
    EXPECT_EQ(F->btnCancel->Widget()->nextInFocusChain(), F->btnPath->Widget());
    EXPECT_EQ(F->btnPath->Widget()->nextInFocusChain(), F->lblFullPath->Widget());
    // With nothing typed the list is empty; the edit says what fills it.
    EXPECT_EQ(qobject_cast<QLineEdit*>(F->edUnitName->Widget())->placeholderText(),
              "Type part of a name to list the files");
}

}  // namespace
