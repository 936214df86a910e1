// The scan over real folders: which file each name stands for, the walk, and
// how a run ends when it is stopped or fails.
#include "tests/finder/FinderTestSupport.h"
#include "tests/support/ScriptedUser.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/Application.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Runs a finder's scan thread over folders in a temporary tree and checks which path each name
// gets, how many files were added, and what the dialog shows after a stop or a failure.
// ScanEntries covers the plain cases by returning the entries of a finished run, while tests that
// act during a run create the form themselves. The OnScan callback runs on the scan thread at
// named points, where the tests count, block, request a stop or throw. What both threads touch is
// therefore atomic or published through an atomic flag.
class ScanTest : public ::testing::Test {
protected:
    TPrivateRegistry Registry;
    TTempDir Tree;
};

TEST_F(ScanTest, WhichFileANameStandsFor) {
    Tree.File("a/SysUtils.pas");
    // Names are compared without regard to case, so this file is shadowed by the one in a.
    Tree.File("b/SYSUTILS.PAS");
    Tree.File("b/Classes.pas");
    // "C" is 67 and "c" is 99, so Classes.pas wins. The two can exist side by side only on a
    // case-sensitive file system.
    Tree.File("b/classes.PAS");  // the same name in one folder: the first in byte order
    Tree.File("c/Foo.pas");
    Tree.File("c/Foo.dcu");
    Tree.File("d/Foo.pas");
    Tree.File("c/Bar.dcu");
    Tree.File("c/readme.txt");
    Tree.File("c/Baz.pas.bak");
    const std::string A = Tree / "a/", B = Tree / "b/", C = Tree / "c/", D = Tree / "d/";

    EXPECT_EQ(ScanEntries({.Dirs = {{A, B}}, .Extensions = {{".pas"}}}),
              (TEntries{{"Classes.pas", B + "Classes.pas"}, {"SysUtils.pas", A + "SysUtils.pas"}}))
        << "first found wins across folders and within one";
    // With Keep false the extension is dropped from the name, so Foo.pas and Foo.dcu compete for
    // the single name "Foo".
    EXPECT_EQ(ScanEntries({.Dirs = {{C}}, .Extensions = {{".pas", ".dcu"}}, .Keep = false}),
              (TEntries{{"Bar", C + "Bar.dcu"}, {"Foo", C + "Foo.dcu"}}))
        << ".dcu sorts before .pas, so it is searched first in a folder";
    EXPECT_EQ(ScanEntries({.Dirs = {{D, C}}, .Extensions = {{".pas", ".dcu"}}, .Keep = false}),
              (TEntries{{"Bar", C + "Bar.dcu"}, {"Foo", D + "Foo.pas"}}))
        << "a folder searched earlier wins over the extension order";
    // Only the last extension counts: Baz.pas.bak ends in .bak and is not matched by .PAS.
    EXPECT_EQ(ScanEntries({.Dirs = {{C}}, .Extensions = {{".PAS", ".Txt"}}}),
              (TEntries{{"Foo.pas", C + "Foo.pas"}, {"readme.txt", C + "readme.txt"}}))
        << "extensions in capitals";
    EXPECT_EQ(ScanEntries({.Dirs = {{Tree / "missing/", C}}, .Extensions = {{".txt"}}}),
              (TEntries{{"readme.txt", C + "readme.txt"}}))
        << "a missing folder yields nothing";
}

TEST_F(ScanTest, FindExtensionsComeFromTheSettings) {
    Tree.File("x/One.PAS");
    Tree.File("x/Two.inc");
    Tree.File("x/Three.int");
    Tree.File("x/Four.txt");
    const std::string X = Tree / "x/";
    // With no Extensions in the setup, the stored setting decides. Case is ignored, so One.PAS
    // counts beside Two.inc and Three.int, and Four.txt is left out.
    EXPECT_EQ(ScanEntries({.Dirs = {{X}}}).size(), 3u) << "the default .pas,.inc,.int";
    WriteFindExtensions("");
    EXPECT_EQ(ScanEntries({.Dirs = {{X}}}).size(), 3u) << "an empty value is the default";
    // A stored list replaces the defaults and does not add to them: Two.inc and Three.int drop
    // out.
    WriteFindExtensions(".TXT,.PAS");
    EXPECT_EQ(ScanEntries({.Dirs = {{X}}}), (TEntries{{"Four.txt", X + "Four.txt"}, {"One.PAS", X + "One.PAS"}}));
}

TEST_F(ScanTest, AFolderListedTwiceIsSearchedTwice) {
    Tree.File("x/A.pas");
    Tree.File("x/B.pas");
    const std::string X = Tree / "x/";
    // Both modes are tried because the walk into subfolders skips folders it has already reached,
    // yet a folder listed twice must still be searched twice.
    for (bool SubDirs : {false, true}) {
        std::atomic<int> Added{0};
        const TEntries Entries =
            ScanEntries({.Dirs = {{X, X}}, .Extensions = {{".pas"}}, .SubDirs = SubDirs, .OnScan = [&](TScanPoint P) {
                             Added += P == TScanPoint::Keep;
                         }});
        EXPECT_EQ(Entries.size(), 2u);
        // Keep is passed for every file added, shadowed ones included: two files in two searches
        // make 4, while the entries stay at two names.
        EXPECT_EQ(Added, 4) << "with subfolders " << SubDirs;
    }
}

TEST_F(ScanTest, SubfoldersBreadthFirstAndEachOnlyOnce) {
    Tree.File("top/deep/deeper/Same.pas");
    Tree.File("top/zeta/Same.pas");  // one level up: found first
    // A folder whose name starts with a dot is not entered, so Hidden.pas shows up neither in the
    // entries nor in the count.
    Tree.File("top/.hidden/Hidden.pas");
    Tree.File("top/alpha/Alpha.pas");
    Tree.Link(Tree / "top", "top/alpha/back");  // leads back up: the walk must not loop
    Tree.Link(Tree / "top/zeta", "top/zlink");  // a second way into zeta
    const std::string Top = Tree / "top/";
    std::atomic<int> Added{0};
    const TEntries Entries =
        ScanEntries({.Dirs = {{Top}}, .Extensions = {{".pas"}}, .SubDirs = true, .OnScan = [&](TScanPoint P) {
                         Added += P == TScanPoint::Keep;
                     }});
    EXPECT_EQ(Entries, (TEntries{{"Alpha.pas", Top + "alpha/Alpha.pas"}, {"Same.pas", Top + "zeta/Same.pas"}}));
    // Three files are added for two entries, because the Same.pas in deep/deeper is found after
    // the one in zeta and is shadowed by it.
    EXPECT_EQ(Added, 3) << "alpha, zeta and deep/deeper are searched once each";
}

TEST_F(ScanTest, NothingToSearchEndsAtOnceAndRestoresTheCaption) {
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(TFinderSetup{});
    EXPECT_EQ(Finder->Caption(), "Find Unit  (Running..)");
    Finder->WaitForScan();
    EXPECT_TRUE(Finder->Entries().empty());
    // A run without folders takes the normal end; a stopped or failed one would leave the mark in
    // the caption.
    EXPECT_EQ(Finder->Caption(), "Find Unit");
}

// A stop request at every checkpoint of the run: no refresh, no caption change.
TEST_F(ScanTest, AStopAtEachCheckpointEndsTheRunQuietly) {
    Tree.File("x/Unit1.pas");
    Tree.File("x/Unit2.pas");
    Tree.File("x/sub/Unit3.pas");
    const std::string X = Tree / "x/";
    // EntriesLeft is what remains after the stop: 0 at the points before any file is added, and 1
    // at Keep, because the file passing that point is still stored before the request takes
    // effect.
    struct TCase {
        const char* Name;
        TScanPoint Point;
        bool SubDirs;
        size_t EntriesLeft;
    } Cases[] = {
        {"after the folders are listed", TScanPoint::SearchDirs, false, 0},
        {"after asking for subfolders", TScanPoint::SubDirs, true, 0},
        {"after the first match", TScanPoint::Keep, false, 1},
        {"after the first match, walking subfolders", TScanPoint::Keep, true, 1},
    };
    for (int Readers : {0, 4})
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(Readers);
            // Made before the form, because creating the form starts the scan. Every case has to
            // end the same way with 0 and with 4.
            TScanReaders Count(Readers);
            std::atomic<bool> Typed{false};
            // The callback is handed over before the form exists, so it reaches the form through
            // this pointer. It is written before Typed is set and read only after Typed is seen,
            // which orders the two threads.
            TTestFinder* Self = nullptr;
            TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(TFinderSetup{
                .Dirs = {{X}}, .Extensions = {{".pas"}}, .SubDirs = Case.SubDirs, .OnScan = [&](TScanPoint P) {
                    while (!Typed) std::this_thread::yield();  // the user types first
                    if (P == Case.Point) Self->RequestStop();
                }});
            Self = Finder.get();
            // The scan is still held at its first callback, so this text filters an empty
            // catalogue. A later count above 0 could come only from a refresh by the stopped run.
            Finder->edUnitName->SetText("Unit");  // a refresh would list what was found
            Typed = true;
            Finder->WaitForScan();
            EXPECT_EQ(Finder->Entries().size(), Case.EntriesLeft) << Case.Name;
            EXPECT_EQ(Finder->lbUnits->Count(), 0) << Case.Name;
            EXPECT_EQ(Finder->Caption(), "Find Unit  (Running..)") << Case.Name;
        }
}

TEST_F(ScanTest, StoppingWhileTheScanAsksForTheListDoesNotDeadlock) {
    Tree.File("x/Unit1.pas");
    for (int Readers : {0, 4}) {
        SCOPED_TRACE(Readers);
        TScanReaders Count(Readers);
        std::atomic<bool> AtEnd{false};
        TFormPtr<TTestFinder> Finder =
            TForm::Create<TTestFinder>(TFinderSetup{.Dirs = {{Tree / "x/"}}, .OnScan = [&](TScanPoint P) {
                                                        if (P != TScanPoint::ExtraEntries) return;
                                                        AtEnd = true;
                                                        // Past the last checkpoint: the dialog stops the scan now.
                                                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                    }});
        // Gives the closing refresh a filter that Unit1.pas matches.
        Finder->edUnitName->SetText("unit");
        while (!AtEnd) std::this_thread::yield();
        // During the sleep above, this call starts to wait for a thread that still has its refresh
        // and caption to hand to this one. If it waited without serving them, each thread would
        // wait for the other.
        Finder->StopScan();  // serves the refresh and the caption while it waits
        EXPECT_FALSE(Finder->Scanning());
        // The stop came too late to have an effect, so the list is filled and the caption reset as
        // in an undisturbed run.
        EXPECT_EQ(Finder->lbUnits->Count(), 1);
        EXPECT_EQ(Finder->Caption(), "Find Unit");
    }
}

TEST_F(ScanTest, AFailureIsShownByTheThreadAndKeepsWhatWasFound) {
    for (int I = 0; I < 5; ++I) Tree.File("x/Unit" + std::to_string(I) + ".pas");
    // Declared before the form, so it outlives the form and can still record what the scan thread
    // shows.
    TScriptedUser User;
    int Calls = 0;  // scan thread only
    TFormPtr<TTestFinder> Finder =
        TForm::Create<TTestFinder>(TFinderSetup{.Dirs = {{Tree / "x/"}}, .OnScan = [&](TScanPoint P) {
                                                    // Keep is passed before the file is stored, so
                                                    // throwing at the third one leaves two entries.
                                                    if (P == TScanPoint::Keep && ++Calls == 3)
                                                        throw Exception("The disk is on fire");
                                                }});
    Finder->WaitForScan();
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_EQ(User.Questions[0].Caption, "Find Unit Thread");
    EXPECT_EQ(User.Questions[0].Text, "The disk is on fire");
    EXPECT_EQ(Finder->Entries().size(), 2u);
    // The failed run does not get as far as resetting the caption.
    EXPECT_EQ(Finder->Caption(), "Find Unit  (Running..)");
    // The dialog stays usable with what was found.
    Finder->edUnitName->SetText("unit");
    EXPECT_EQ(Finder->lbUnits->Count(), 2);
}

TEST_F(ScanTest, AWrongTypedFindExtensionsFailsTheScan) {
    {
        TRegistry Reg(KEY_READ | KEY_WRITE);
        ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
        // A number where the scan expects text. The setup below names no extensions, so the scan
        // has to read this value.
        Reg.WriteInteger(FindExtensionsValue, 7);
    }
    TScriptedUser User;
    // Creation succeeds because the value is read on the scan thread, so the error appears under
    // the thread's caption and is not thrown here.
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(TFinderSetup{.Dirs = {{Tree.Root()}}});
    Finder->WaitForScan();
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_EQ(User.Questions[0].Caption, "Find Unit Thread");
}

}  // namespace
