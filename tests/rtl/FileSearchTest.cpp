// File search by pattern and attribute, and reading a directory's entries.
#include "platform/rtl/SysUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <map>

namespace {

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* F : {"Unit1.pas", "unit2.PAS", "Other.inc", ".hidden.pas", "noext", "Unit1.pas.bak"})
            WriteTextFile(Dir / F, "12345");
        mkdir((Dir / "Sub").c_str(), 0755);
        mkdir((Dir / ".git").c_str(), 0755);
        symlink("Sub", (Dir / "Link").c_str());
        mkfifo((Dir / "pipe").c_str(), 0644);
    }

    std::vector<std::string> Find(const std::string& Pattern, int Mask) {
        std::vector<std::string> Names;
        TSearchRec F;
        if (FindFirst(Dir.Root() + Pattern, Mask, F) == 0) {
            do Names.push_back(F.Name);
            while (FindNext(F) == 0);
        }
        FindClose(F);
        return Names;
    }

    TTempDir Dir;
};

using TNames = std::vector<std::string>;

TEST_F(FileSearch, PatternsAndMasks) {
    struct TCase {
        const char* Name;
        const char* Pattern;
        int Mask;
        TNames Expected;
    } Cases[] = {
        {"extension in any case, mask 63 takes hidden", "*.pas", faAnyFile, {".hidden.pas", "Unit1.pas", "unit2.PAS"}},
        {"pattern in capitals", "*.PAS", faAnyFile, {".hidden.pas", "Unit1.pas", "unit2.PAS"}},
        {"question mark is one character", "?NIT1.pas", faAnyFile, {"Unit1.pas"}},
        {"star inside", "u*.pas*", faAnyFile, {"Unit1.pas", "Unit1.pas.bak", "unit2.PAS"}},
        {"mask 63 takes every entry",
         "*",
         faAnyFile,
         {".", "..", ".git", ".hidden.pas", "Link", "Other.inc", "Sub", "Unit1.pas", "Unit1.pas.bak", "noext", "pipe",
          "unit2.PAS"}},
        {"mask 16: directories, no hidden or system entries",
         "*.*",
         faDirectory,
         {".", "..", "Link", "Other.inc", "Sub", "Unit1.pas", "Unit1.pas.bak", "noext", "unit2.PAS"}},
        {"mask 0: plain files only", "*", 0, {"Other.inc", "Unit1.pas", "Unit1.pas.bak", "noext", "unit2.PAS"}},
        {"hidden without directories",
         "*",
         faHidden,
         {".hidden.pas", "Other.inc", "Unit1.pas", "Unit1.pas.bak", "noext", "unit2.PAS"}},
        {"name.* matches a name without extension", "noext.*", 0, {"noext"}},
        {"no match", "*.dpr", faAnyFile, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Find(C.Pattern, C.Mask), C.Expected);
    }
}

TEST_F(FileSearch, AttributesAndSizes) {
    chmod((Dir / "Other.inc").c_str(), 0444);
    TSearchRec F;
    std::map<std::string, std::pair<int, int64_t>> Found;
    ASSERT_EQ(FindFirst(Dir.Root() + "*", faAnyFile, F), 0);
    do Found[F.Name] = {F.Attr, F.Size};
    while (FindNext(F) == 0);
    FindClose(F);
    EXPECT_EQ(Found["Unit1.pas"], std::make_pair(0, int64_t(5)));
    EXPECT_EQ(Found["Other.inc"].first, faReadOnly);
    EXPECT_EQ(Found[".hidden.pas"].first, faHidden);
    EXPECT_EQ(Found["Sub"].first, faDirectory);
    EXPECT_EQ(Found["Link"].first, faDirectory);
    EXPECT_EQ(Found[".git"].first, faDirectory | faHidden);
    EXPECT_EQ(Found["."].first, faDirectory);
    EXPECT_EQ(Found["pipe"].first, faSysFile);
}

TEST_F(FileSearch, MissingDirectoryIsNoMatch) {
    TSearchRec F;
    EXPECT_NE(FindFirst(Dir.Root() + "absent/*.pas", faAnyFile, F), 0);
    EXPECT_NE(FindNext(F), 0);
    FindClose(F);
    EXPECT_NE(FindFirst(Dir.Root() + "Unit1.pas/*", faAnyFile, F), 0);  // a file, not a directory
    std::vector<TDirEntry> Entries{{"stale", false, false}};
    EXPECT_FALSE(ListDirectory(Dir.Root() + "absent", Entries));
    EXPECT_TRUE(Entries.empty());
}

TEST_F(FileSearch, ListDirectoryReadsEveryEntryOnce) {
    std::vector<TDirEntry> Entries;
    ASSERT_TRUE(ListDirectory(Dir.Root(), Entries));
    std::vector<std::string> Summary;
    for (const TDirEntry& E : Entries)
        Summary.push_back(E.Name + (E.IsDirectory ? "/" : "") + (E.IsHidden ? " hidden" : ""));
    EXPECT_EQ(Summary, (TNames{".git/ hidden", ".hidden.pas hidden", "Link/", "Other.inc", "Sub/", "Unit1.pas",
                               "Unit1.pas.bak", "noext", "pipe", "unit2.PAS"}));
    EXPECT_TRUE(MatchesMask("UNIT1.PAS", "*.pas"));
    EXPECT_FALSE(MatchesMask("Unit1.pasx", "*.pas"));
}

}  // namespace
