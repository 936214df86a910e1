// The Find Unit search as the IDE's options and the active project decide it.
#include "tests/finder/FinderTestSupport.h"

#include "host/model/HostIDE.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Runs whole unit-finder scans against a simulated IDE and compares the catalogue each one leaves.
// A test lays out files in the temporary tree, sets the IDE's paths or opens a project, then
// scans; the setup handed to the dialog leaves the search folders unset, so they come from the
// dialog's own reading of the IDE. Most tests go through the static scan helper, while those that
// need the text box, the list or a stop in mid-scan create the dialog themselves.
class HostScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder belongs to the whole process, so it is saved before the change.
        // Relative library parts such as "one/../one/." resolve against the tree only because of
        // the change.
        FOldDir = std::filesystem::current_path();
        std::filesystem::current_path(Tree.Root());
    }
    // Runs before the fixture's members are destroyed, so the process has left the tree by the
    // time Tree goes.
    void TearDown() override { std::filesystem::current_path(FOldDir); }

    // The Find Unit search, with nothing of the test's own.
    static TEntries Scan() { return ScanEntries({}); }
    void OpenProject() {
        // Gone.pas is named here but never created, so an entry for it can come only from this
        // uses clause.
        Tree.File("proj/App.dpr",
                  "program App;\nuses\n  Main in 'src/Main.pas',\n  Notes in 'src/Notes.txt',\n  Gone in "
                  "'src/Gone.pas';\nbegin\nend.\n");
        Tree.File("proj/src/Main.pas");
        Tree.File("proj/src/Notes.txt");
        Tree.File("proj/App.dof", "[Directories]\nUnitDir=" + Tree / "units" + "\n");
        ASSERT_TRUE(IDE.OpenProject(Tree / "proj/App.dpr", true));
    }

    // Members are built in this order and destroyed in reverse: the private registry is in place
    // before the IDE is built and outlasts it.
    TPrivateRegistry Registry;
    TTempDir Tree;
    THostIDE IDE;
    std::filesystem::path FOldDir;
};

TEST_F(HostScanTest, ProjectFolderThenLibraryBrowsingAndUnitFolders) {
    // Each duplicated name sits in two neighbouring places of the search order, so its winner
    // proves one step: Shared.pas puts the project before the library, Lib.pas the library before
    // browsing, Browse.inc browsing before the unit folder.
    Tree.File("proj/Shared.pas");
    Tree.File("lib/Shared.pas");
    Tree.File("lib/Lib.pas");
    Tree.File("browse/Lib.pas");
    Tree.File("browse/Browse.inc");
    Tree.File("units/Browse.inc");
    Tree.File("units/Unit.int");
    Tree.File("lib/Main.pas");  // the project's own module is elsewhere
    IDE.SetLibraryPath(Tree / "lib");
    IDE.SetBrowsingPath(Tree / "browse");
    OpenProject();
    EXPECT_EQ(Scan(), (TEntries{
                          {"App.dpr", Tree / "proj/App.dpr"},  // added last, though .dpr is not searched
                          {"Browse.inc", Tree / "browse/Browse.inc"},
                          {"Gone.pas", Tree / "proj/src/Gone.pas"},  // the project's word, not the disk's
                          {"Lib.pas", Tree / "lib/Lib.pas"},
                          {"Main.pas", Tree / "proj/src/Main.pas"},  // the project's modules come first
                          {"Shared.pas", Tree / "proj/Shared.pas"},
                          {"Unit.int", Tree / "units/Unit.int"},
                      }));
}

TEST_F(HostScanTest, TheLibraryPathAsWritten) {
    // Must lie under the IDE root for $(bDs) to reach it; the process id keeps simultaneous runs
    // apart.
    const std::string RootDir = IDE.RootDir() + "/finder-host-test-" + std::to_string(getpid());
    std::filesystem::create_directories(RootDir);
    std::ofstream(RootDir + "/Root.pas");
    Tree.File("one/One.pas");
    Tree.File(" blank/Blank.pas");
    // Would turn up in place of Blank.pas if the leading blank were trimmed from the path.
    Tree.File("blank/NotBlank.pas");
    struct TCase {
        const char* Name;
        std::string LibraryPath;
        TEntries Expected;
    } Cases[] = {
        {"the IDE root in any letter case",
         "$(bDs)/finder-host-test-" + std::to_string(getpid()),
         {{"Root.pas", RootDir + "/Root.pas"}}},
        {"empty and doubled separators", ";;" + Tree / "one" + ";;", {{"One.pas", Tree / "one/One.pas"}}},
        {"a part with a leading blank, against the current folder",
         " blank",
         {{"Blank.pas", Tree / " blank/Blank.pas"}}},
        {"relative parts resolved", "one/../one/.", {{"One.pas", Tree / "one/One.pas"}}},
        {"nothing at all, no project", "", {}},
    };
    // A mismatch does not end the loop, so the folder made under the IDE root is still removed
    // afterwards.
    for (const TCase& Case : Cases) {
        IDE.SetLibraryPath(Case.LibraryPath);
        EXPECT_EQ(Scan(), Case.Expected) << Case.Name;
    }
    std::filesystem::remove_all(RootDir);
}

TEST_F(HostScanTest, ThePrePassTakesOnlySearchedExtensions) {
    Tree.File("lib/Notes.txt");
    IDE.SetLibraryPath(Tree / "lib");
    OpenProject();
    // Upper case still matches Notes.txt, while Main.pas and Gone.pas drop out. Of the two
    // Notes.txt files the project's wins over the library's.
    WriteFindExtensions(".TXT");
    EXPECT_EQ(Scan(), (TEntries{{"App.dpr", Tree / "proj/App.dpr"}, {"Notes.txt", Tree / "proj/src/Notes.txt"}}));
}

TEST_F(HostScanTest, AStopInTheProjectsModulesEndsTheRunQuietly) {
    Tree.File("lib/Lib.pas");
    IDE.SetLibraryPath(Tree / "lib");
    OpenProject();
    TTestFinder* Self = nullptr;
    std::atomic<bool> Typed{false};
    // The scan thread spins at its first scan point until Typed is set, which happens after Self
    // and the search text are; without that wait it could use a null Self.
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(TFinderSetup{.OnScan = [&](TScanPoint P) {
        while (!Typed) std::this_thread::yield();
        if (P == TScanPoint::Keep) Self->RequestStop();
    }});
    Self = Finder.get();
    Finder->edUnitName->SetText("a");
    Typed = true;
    Finder->WaitForScan();
    // The stop is requested at a Keep call, yet Main.pas still lands; the remaining modules,
    // Lib.pas and App.dpr do not.
    EXPECT_EQ(Finder->Entries(), (TEntries{{"Main.pas", Tree / "proj/src/Main.pas"}}));
    // Main.pas contains the typed "a", but a stopped run neither fills the list nor changes the
    // running caption.
    EXPECT_EQ(Finder->lbUnits->Count(), 0);
    EXPECT_EQ(Finder->Caption(), "Find Unit  (Running..)");
}

// A Lazarus project's required package: its folder is searched after the
// project's own, and the tip names the package of each copy.
TEST_F(HostScanTest, APackagesUnitsAreFoundAndTheTipNamesThePackage) {
    Tree.File("packs/base/base.lpk",
              "<CONFIG><Package><Name Value=\"Base\"/><Files><Item1><Filename "
              "Value=\"Widgets.pas\"/><UnitName Value=\"Widgets\"/></Item1></Files>"
              "</Package></CONFIG>");
    Tree.File("packs/base/Widgets.pas");
    Tree.File("packs/base/Shapes.pas");
    Tree.File("app/Shapes.pas");
    Tree.File("app/App.lpr", "program App;\nbegin\nend.\n");
    Tree.File("app/App.lpi",
              "<CONFIG><ProjectOptions><RequiredPackages><Item1><PackageName Value=\"Base\"/>"
              "</Item1></RequiredPackages></ProjectOptions></CONFIG>");
    SaveProjectSearchPath(Tree / "packs");
    ASSERT_TRUE(IDE.OpenProject(Tree / "app/App.lpi", true));
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(TFinderSetup{.Extensions = {{".pas"}}});
    Finder->WaitForScan();
    // Shapes.pas is listed once, from the project's folder; the package's copy shows only in the
    // tip below.
    EXPECT_EQ(Finder->Entries(), (TEntries{{"App.lpr", Tree / "app/App.lpr"},
                                           {"Shapes.pas", Tree / "app/Shapes.pas"},
                                           {"Widgets.pas", Tree / "packs/base/Widgets.pas"}}));
    Finder->edUnitName->SetText("Shapes");
    // Fetched once and asked again after the second search, so row 0 must follow the current text.
    const TListSource* Source = Finder->lbUnits->View()->Source();
    EXPECT_EQ(Source->ToolTip(0), "Shapes.pas is found 2 times; the first is used, the others are shadowed by it:\n" +
                                      Tree / "app/Shapes.pas\n" + Tree / "packs/base/Shapes.pas (package Base)");
    Finder->edUnitName->SetText("Widgets");
    EXPECT_EQ(Source->ToolTip(0), "Widgets.pas is in package Base");
}

}  // namespace
