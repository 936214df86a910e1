// The declaration index over units on disk: the order of the hits, a unit read again after a
// change, units passed over with a note, and a build on many threads the same as on one.
#include "finder/DeclarationIndex.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Small Pascal units are written to a temporary directory, read into an index by Build, Refresh or
// Update, and looked up with Find. Describe flattens the hits to strings holding unit, kind, name
// and position, so a single comparison checks content and order together. Each test has its own
// directory and index, and the order of the units handed to Build is part of what is tested, since
// hits and notes come back in it.
std::vector<std::string> Describe(const std::vector<TDeclarationHit>& Hits) {
    std::vector<std::string> Result;
    for (const TDeclarationHit& H : Hits)
        Result.push_back(H.Unit + " " + DeclarationKindName(H.Kind) + " " + H.Name + " " + std::to_string(H.Line) +
                         "," + std::to_string(H.Column) + (H.Conditional ? " conditional" : ""));
    return Result;
}

std::string UnitText(const std::string& Name, const std::string& Interface) {
    return "unit " + Name + ";\ninterface\n" + Interface + "implementation\nend.\n";
}

// The units' names as their headings spell them, where the file's name is the same name.
TEST(DeclarationIndex, HitsRankUnconditionalFirstThenByTheCompilersOrder) {
    TTempDir Disk;
    const std::vector<TIndexedUnit> Units = {
        {"Late", Disk.File("a/late.pas", UnitText("Late", "{$IFDEF X}\ntype TThing = Integer;\n{$ENDIF}\n"))},
        {"second", Disk.File("a/second.pas", UnitText("Second", "type tthing = Byte;\n"))},
        {"First", Disk.File("b/first.pp", UnitText("First", "var TThing: Integer;\n"))},
        {"Other", Disk.File("b/other.pas", UnitText("Other", "const Unrelated = 1;\n"))},
    };
    TDeclarationIndex Index;
    ASSERT_TRUE(Index.Build(Units, {}));
    EXPECT_EQ(Describe(Index.Find("TTHING")),
              (std::vector<std::string>{"Second type tthing 3,6", "First variable TThing 3,5",
                                        "Late type TThing 4,6 conditional"}));
    EXPECT_EQ(Index.Find("TThing").front().File, Disk / "a/second.pas");
    // The beginning of a declared name is no match: Find wants the whole name, in whatever letter
    // case.
    EXPECT_TRUE(Index.Find("TThin").empty());
    EXPECT_TRUE(Index.Find("Nowhere").empty());
    EXPECT_EQ(Index.Count(), 4u);
}

TEST(DeclarationIndex, AChangedUnitIsReadAgainOnItsOwn) {
    TTempDir Disk;
    const std::string Changed = Disk.File("changed.pas", UnitText("Changed", "procedure Old;\n"));
    TDeclarationIndex Index;
    ASSERT_TRUE(
        Index.Build({{"Kept", Disk.File("kept.pas", UnitText("Kept", "procedure Old;\n"))}, {"Changed", Changed}}, {}));
    // Writing the file alone leaves the index as it was; Update then replaces this unit's
    // declarations and keeps its place after Kept.
    Disk.File("changed.pas", UnitText("Changed", "procedure New;\nfunction Old: Integer;\n"));
    Index.Update(Changed);
    EXPECT_EQ(Describe(Index.Find("Old")),
              (std::vector<std::string>{"Kept procedure Old 3,11", "Changed function Old 4,10"}));
    EXPECT_EQ(Describe(Index.Find("New")), (std::vector<std::string>{"Changed procedure New 3,11"}));
    // A path the index was not built with adds nothing: one declaration from Kept and two from
    // Changed remain.
    Index.Update(Disk / "unknown.pas");
    EXPECT_EQ(Index.Count(), 3u);
}

TEST(DeclarationIndex, ARefreshReadsWhatChangedOnDiskAndBuildsForOtherUnits) {
    TTempDir Disk;
    const std::string Kept = Disk.File("kept.pas", UnitText("Kept", "{$I kept.inc}\n"));
    Disk.File("kept.inc", "procedure Old;\n");
    const std::vector<TIndexedUnit> Units = {{"Kept", Kept}};
    TDeclarationIndex Index;
    ASSERT_TRUE(Index.Refresh(Units, {}));
    EXPECT_EQ(Describe(Index.Find("Old")), (std::vector<std::string>{"Kept procedure Old 1,11"}));
    Disk.File("kept.inc", "procedure Renewed;\n");  // an include file, its size changed
    ASSERT_TRUE(Index.Refresh(Units, {}));
    EXPECT_TRUE(Index.Find("Old").empty());
    EXPECT_EQ(Describe(Index.Find("Renewed")), (std::vector<std::string>{"Kept procedure Renewed 1,11"}));
    ASSERT_TRUE(Index.Refresh(Units, {}));  // nothing changed
    EXPECT_EQ(Index.Count(), 1u);

    const std::string Other = Disk.File("other.pas", UnitText("Other", "var Added: Integer;\n"));
    // A different list of units makes Refresh take in the new one, while Renewed from Kept still
    // counts.
    ASSERT_TRUE(Index.Refresh({{"Kept", Kept}, {"Other", Other}}, {}));
    EXPECT_EQ(Describe(Index.Find("Added")), (std::vector<std::string>{"Other variable Added 3,5"}));
    EXPECT_EQ(Index.Count(), 2u);
}

TEST(DeclarationIndex, UnitsThatCannotBeReadArePassedOverWithANote) {
    TTempDir Disk;
    // The length is given because a plain C string would end at the zero byte: 7 characters, the
    // zero, then 9 more make 17.
    const std::string Binary = Disk.File("binary.pas", std::string("unit B;\0interface", 17));
    TDeclarationIndex Index;
    ASSERT_TRUE(Index.Build({{"Gone", Disk / "gone.pas"},
                             {"Binary", Binary},
                             {"Folder", Disk.Dir("folder.pas")},
                             {"Good", Disk.File("good.pas", UnitText("Good", "var Fine: Integer;\n"))}},
                            {}));
    EXPECT_EQ(Describe(Index.Find("Fine")), (std::vector<std::string>{"Good variable Fine 3,5"}));
    // Unreadable units do not fail the build; each leaves one note, in unit order. The slash
    // operator joins path and message in one go, and the folder's note shows a trailing slash
    // because Dir returns its path with one.
    EXPECT_EQ(Index.Notes(), (std::vector<std::string>{Disk / "gone.pas: cannot be read",
                                                       Binary + ": " + Binary + " passed over: a binary file",
                                                       Disk / "folder.pas/: cannot be read"}));
}

TEST(DeclarationIndex, ManyThreadsBuildWhatOneBuilds) {
    TTempDir Disk;
    std::vector<TIndexedUnit> Units;
    for (int I = 0; I < 300; ++I) {
        const std::string Name = "U" + std::to_string(I);
        Units.push_back({Name, Disk.File(Name + ".pas", UnitText(Name, "type TShared = Integer;\nconst C" +
                                                                           std::to_string(I) + " = 1;\n"))});
    }
    TDeclarationIndex One, Many;
    ASSERT_TRUE(One.Build(Units, {.Threads = 1}));
    ASSERT_TRUE(Many.Build(Units, {.Threads = 8}));
    // All 300 units declare TShared, so results joined in the order the threads finish would show
    // up here as a different list.
    EXPECT_EQ(Describe(Many.Find("TShared")), Describe(One.Find("TShared")));
    EXPECT_EQ(Many.Find("TShared").front().Unit, "U0");
    EXPECT_EQ(Many.Count(), 600u);

    TDeclarationIndex Stopped;
    // A build stopped at its first question returns false and leaves the index empty, not partly
    // filled.
    EXPECT_FALSE(Stopped.Build(Units, {.Stopped = [] { return true; }}));
    EXPECT_EQ(Stopped.Count(), 0u);
}

}  // namespace
