// The directory reader's rules (order, hidden entries, links, what cannot be
// read, a stop) and the file search's pattern rule.
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

using TNames = std::vector<std::string>;

// Each test gets a fresh temporary directory holding one specimen of each case the reader tells
// apart: ordinary and dot-named files, a plain and a dot-named directory, three links and a pipe.
// Adding an entry here changes the exact list the first test expects.
class FileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* F : {"Unit1.pas", "unit2.PAS", "Other.inc", ".hidden.pas", "noext", "Unit1.pas.bak"})
            WriteTextFile(Dir / F, "12345");
        mkdir((Dir / "Sub").c_str(), 0755);
        mkdir((Dir / ".git").c_str(), 0755);
        // Link targets are relative, so they resolve against the directory holding the link and
        // work wherever the temporary directory lies.
        symlink("Sub", (Dir / "Link").c_str());
        symlink("Unit1.pas", (Dir / "FileLink").c_str());
        symlink("absent", (Dir / "Dangling").c_str());
        mkfifo((Dir / "pipe").c_str(), 0644);
    }

    TTempDir Dir;
};

TEST_F(FileSearch, ReaderListsEveryEntryByTheBytesOfTheNamesWithItsKind) {
    TDirectoryReader Reader;
    ASSERT_TRUE(Reader.Read(Dir.Root()));
    TNames Summary;
    TNames SubDirs;
    // Each entry is folded into one string, so a single comparison checks order, names and all
    // three flags together.
    for (size_t I = 0; I < Reader.Count(); ++I) {
        const std::string Name(Reader.Name(I));
        Summary.push_back(Name + (Reader.IsDirectory(I) ? "/" : "") + (Reader.IsHidden(I) ? " hidden" : "") +
                          (Reader.IsSystem(I) ? " system" : ""));
        // IsSubDir is narrower than IsDirectory: "./", "../" and ".git/" are directories in the
        // summary, yet none of them may appear among the subdirectories.
        if (Reader.IsSubDir(I)) SubDirs.push_back(Name);
    }
    // Byte order puts capitals before small letters, so "noext" follows "Unit1.pas.bak" and
    // "unit2.PAS" comes last. The dangling link and the pipe are neither regular files nor
    // directories and count as system entries.
    EXPECT_EQ(Summary,
              (TNames{"./", "../", ".git/ hidden", ".hidden.pas hidden", "Dangling system", "FileLink", "Link/",
                      "Other.inc", "Sub/", "Unit1.pas", "Unit1.pas.bak", "noext", "pipe system", "unit2.PAS"}));
    EXPECT_EQ(SubDirs, (TNames{"Link", "Sub"})) << "a walk goes into links to directories, not hidden ones";
    struct stat St;
    ASSERT_EQ(stat(Dir.Root().c_str(), &St), 0);
    EXPECT_EQ(Reader.Identity(), std::make_pair(St.st_dev, St.st_ino));
    TDirectoryReader Sub;
    ASSERT_TRUE(Reader.Read(Dir / "Link"));
    ASSERT_TRUE(Sub.Read(Dir / "Sub"));
    EXPECT_EQ(Reader.Identity(), Sub.Identity()) << "through a link, the directory it points to";
}

TEST_F(FileSearch, WhatCannotBeReadListsNothing) {
    TDirectoryReader Reader;
    // The successful read fills the reader first, so a count of zero below proves that a failed
    // read also drops the earlier entries.
    ASSERT_TRUE(Reader.Read(Dir.Root()));
    for (const std::string& Path : {Dir / "absent", Dir / "Unit1.pas", Dir / "Dangling"}) {
        EXPECT_FALSE(Reader.Read(Path)) << Path;
        EXPECT_EQ(Reader.Count(), 0u) << Path;
    }
}

TEST_F(FileSearch, ALargeDirectoryIsSortedAndAStopEndsItsRead) {
    // More entries than one sort chunk, created in an order unlike the sorted one.
    mkdir((Dir / "big").c_str(), 0755);
    std::vector<std::string> Expected{".", ".."};
    for (int I = 0; I < 10000; ++I) {
        // 10007 is prime and larger than the loop bound, so no number repeats: I = 1 gives "7919a"
        // and I = 2 gives "5831B".
        const std::string Name = std::to_string((I * 7919) % 10007) + (I % 2 ? "a" : "B");
        WriteTextFile(Dir / ("big/" + Name), "");
        Expected.push_back(Name);
    }
    std::sort(Expected.begin(), Expected.end());
    TDirectoryReader Reader;
    ASSERT_TRUE(Reader.Read(Dir / "big"));
    int Checks = 0;
    // The callback returns false to let the read go on, and its call count becomes the second
    // stopping point below.
    ASSERT_TRUE(Reader.Read(Dir / "big", [&] { return ++Checks, false; }));
    TNames Names;
    for (size_t I = 0; I < Reader.Count(); ++I) Names.emplace_back(Reader.Name(I));
    EXPECT_EQ(Names, Expected);

    for (int StopAt : {1, Checks}) {  // at the first read, and at the last merge
        int Asked = 0;
        // Even when the stop comes at the last question a full read asks, the read must fail and
        // leave no entries.
        EXPECT_FALSE(Reader.Read(Dir / "big", [&] { return ++Asked >= StopAt; })) << StopAt;
        EXPECT_EQ(Reader.Count(), 0u);
        EXPECT_EQ(Asked, StopAt) << "a stop is not asked again";
    }
}

TEST(FilePattern, MatchesWithoutRegardToLetterCase) {
    struct TCase {
        const char* Name;
        const char* Pattern;
        bool Matches;
    } Cases[] = {
        {"UNIT1.PAS", "*.pas", true},
        {"Unit1.pasx", "*.pas", false},
        {"Unit1.pas", "?NIT1.pas", true},
        {"Unit1.pas", "??NIT1.pas", false},
        {"Unit1.pas.bak", "u*.pas*", true},
        {"noext", "noext.*", true},
        {"noext", "*.*", true},
        {"a.b", "*.", false},
    };
    for (const TCase& C : Cases) EXPECT_EQ(MatchesMask(C.Name, C.Pattern), C.Matches) << C.Name << " " << C.Pattern;
}

}  // namespace
