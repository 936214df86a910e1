// Folders read ahead on reader threads: the catalogue is the one a scan that
// reads every folder itself builds, entry for entry and in the order added;
// the hand-over keeps push order, carries a reader's failure and stops.
#include "finder/ReadAhead.h"
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/SysUtils.h"
#include "tests/finder/FinderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

// Runs a whole scan with that many readers and answers the catalogue in the
// order its entries were added.
TEntries ScanAsAdded(int Readers, TFinderSetup Setup) {
    TScanReaders Count(Readers);
    TFormPtr<TTestFinder> Finder = TForm::Create<TTestFinder>(std::move(Setup));
    Finder->WaitForScan();
    return Finder->EntriesAsAdded();
}

// Every reader count gives what the scan thread alone gives.
void ExpectSameAsOneThread(const TFinderSetup& Setup, const char* What) {
    const TEntries Alone = ScanAsAdded(0, Setup);
    ASSERT_FALSE(Alone.empty()) << What;
    for (int Readers : {1, 3, 8}) EXPECT_EQ(ScanAsAdded(Readers, Setup), Alone) << What << ", readers " << Readers;
}

// A tree where first-found-wins decides often: few distinct names in many
// folders, the same name in different letter case in one folder, links to a
// sibling, to an ancestor and to nothing, hidden folders, and a folder that
// cannot be read.
class ParallelScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 Random(11);
        const char* Stems[] = {"Sys", "sys", "SYS", "Utils", "utils", "Db", "Grid", "Main"};
        const char* Extensions[] = {".pas", ".PAS", ".inc", ".Int", ".txt", ".dcu"};
        std::vector<std::string> Dirs{""};
        for (int I = 0; I < 120; ++I) {
            const std::string Parent = Dirs[Random() % Dirs.size()];
            Dirs.push_back(Parent + Stems[Random() % 8] + std::to_string(I) + "/");
        }
        for (const std::string& Dir : Dirs) {
            Tree.Dir("t/" + Dir);
            for (int F = 0; F < 12; ++F)
                Tree.File("t/" + Dir + Stems[Random() % 8] + Stems[Random() % 8] + Extensions[Random() % 6]);
        }
        Tree.File("t/" + Dirs[5] + ".hidden/Hidden.pas");
        Tree.Link(Tree / ("t/" + Dirs[7]), "t/" + Dirs[3] + "ToSibling");
        Tree.Link(Tree / "t", "t/" + Dirs[9] + "ToTop");
        Tree.Link(Tree / "t/absent", "t/" + Dirs[2] + "Dangling");
        Locked = Tree.File("t/" + Dirs[4] + "Locked/OnlyHere.pas");
        Locked = Locked.substr(0, Locked.rfind('/'));
        for (const std::string& Dir : Dirs) Listed.push_back(Tree / ("t/" + Dir));
    }

    TPrivateRegistry Registry;
    TTempDir Tree;
    std::string Locked;               // a folder holding a file no other folder has
    std::vector<std::string> Listed;  // every folder of the tree
};

TEST_F(ParallelScanTest, CatalogueIsTheOneThreadScansEntryForEntry) {
    ExpectSameAsOneThread({.Dirs = {{Tree / "t/"}}, .Extensions = {{".pas", ".inc", ".int"}}, .SubDirs = true},
                          "the walk into subfolders");
    ExpectSameAsOneThread({.Dirs = {{Tree / "t/"}}, .Extensions = {{".pas", ".dcu"}}, .SubDirs = true, .Keep = false},
                          "without extensions");
    ExpectSameAsOneThread({.Dirs = Listed, .Extensions = {{".pas", ".txt"}}}, "every folder listed");
}

TEST_F(ParallelScanTest, AFolderThatCannotBeReadGivesNothingInEither) {
    // Root reads every folder whatever its mode; a file-system user of no
    // privilege, for this thread and the threads it starts, does not.
    chmod(Tree.Root().c_str(), 0755);
    chmod(ExtractFileDir(Registry.FileName()).c_str(), 0755);
    chmod(Locked.c_str(), 0);
    const bool AsRoot = geteuid() == 0;
    if (AsRoot) setfsuid(65534);
    const bool Unreadable = !TDirectoryReader().Read(Locked);
    const TFinderSetup Setup{.Dirs = {{Tree / "t/"}}, .Extensions = {{".pas"}}, .SubDirs = true};
    TEntries Alone;
    if (Unreadable) {
        Alone = ScanAsAdded(0, Setup);
        EXPECT_EQ(ScanAsAdded(4, Setup), Alone);
    }
    if (AsRoot) setfsuid(0);
    chmod(Locked.c_str(), 0755);
    if (!Unreadable) GTEST_SKIP() << "this machine lets the test read a folder of mode 0";
    for (const auto& [Name, Path] : Alone) EXPECT_NE(Name, "OnlyHere.pas");
}

TEST(ParallelScanSources, FreePascalSourcesGiveTheOneThreadScansCatalogue) {
    const std::string Sources = "/usr/share/fpcsrc/";
    if (!std::filesystem::is_directory(Sources)) GTEST_SKIP() << "Free Pascal's sources are not installed";
    TPrivateRegistry Registry;
    ExpectSameAsOneThread({.Dirs = {{Sources}}, .Extensions = {{".pas", ".pp", ".inc"}}, .SubDirs = true},
                          "Free Pascal's sources");
}

// ---- The hand-over itself ---------------------------------------------------

using TNamesAhead = TReadAhead<std::string>;

TEST(ReadAhead, FoldersComeInPushOrderWhateverTheirReadersTake) {
    for (int Readers : {0, 1, 6}) {
        std::atomic<int> Reads{0};
        TNamesAhead Ahead(
            Readers,
            [&](const std::string& Dir, const TNamesAhead::TStop&) {
                // Later folders are quicker, so readers finish out of order.
                const size_t Delay = Dir[0] == 'd' ? 50 * (Dir.size() % 7) : 10 * (Dir.back() % 3);
                std::this_thread::sleep_for(std::chrono::microseconds(Delay));
                ++Reads;
                return "read " + Dir;
            },
            [] { return false; });
        std::vector<std::string> Expected, Taken;
        for (int I = 0; I < 20; ++I) {
            const std::string Dir = std::string(size_t(I % 7 + 1), 'd') + std::to_string(I);
            Ahead.Push(Dir);
            Expected.push_back("read " + Dir);
        }
        // As a walk queues subfolders: one, then more than the readers may read ahead.
        std::vector<std::string> Late;
        for (int I = 0; I < 700; ++I) Late.push_back("late" + std::to_string(I));
        Expected.push_back("read pushed late");
        for (const std::string& Dir : Late) Expected.push_back("read " + Dir);
        std::string Listing;
        for (int I = 0; Ahead.Next(Listing); ++I) {
            Taken.push_back(Listing);
            if (I == 5) Ahead.Push("pushed late");
            if (I == 6) Ahead.Push(Late);
        }
        EXPECT_EQ(Taken, Expected) << Readers;
        EXPECT_EQ(Reads, 721);
    }
}

TEST(ReadAhead, AReadersFailureReachesTheConsumerAtItsFolder) {
    TNamesAhead Ahead(
        3,
        [](const std::string& Dir, const TNamesAhead::TStop&) -> std::string {
            if (Dir == "bad") throw Exception("The folder is on fire");
            return Dir;
        },
        [] { return false; });
    for (const char* Dir : {"a", "b", "bad", "c"}) Ahead.Push(Dir);
    std::string Listing;
    ASSERT_TRUE(Ahead.Next(Listing));
    ASSERT_TRUE(Ahead.Next(Listing));
    EXPECT_EQ(Listing, "b");
    try {
        Ahead.Next(Listing);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "The folder is on fire");
    }
}

TEST(ReadAhead, AStopReachesAReaderInTheMiddleOfAFolder) {
    std::atomic<bool> Stop{false};
    std::atomic<int> Started{0};
    std::string Listing;
    {
        TNamesAhead Ahead(
            2,
            [&](const std::string& Dir, const TNamesAhead::TStop& Stopped) {
                ++Started;
                while (!Stopped()) std::this_thread::yield();  // a folder that never ends
                return std::string("cut short");
            },
            [&] { return Stop.load(); });
        Ahead.Push("huge");
        Ahead.Push("never taken");
        // One reader inside the first folder is the case; the other is woken only by a reader
        // that still finds work queued when it takes its folder, which it may not.
        while (Started < 1) std::this_thread::yield();
        Stop = true;
        ASSERT_TRUE(Ahead.Next(Listing));
        EXPECT_EQ(Listing, "cut short");
    }  // the readers end with it, one of them still inside its folder
    Stop = false;
    {
        TNamesAhead Ahead(
            2,
            [&](const std::string&, const TNamesAhead::TStop& Stopped) {
                while (!Stopped()) std::this_thread::yield();
                return std::string();
            },
            [&] { return Stop.load(); });
        Ahead.Push("huge");
    }  // closed while reading, nobody ever asked for a stop
}

}  // namespace
