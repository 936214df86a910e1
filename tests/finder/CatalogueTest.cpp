// The catalogue against the plain model it replaces: a sorted, duplicate-
// ignoring string list of names with a parallel list of paths.
#include "finder/TextScan.h"
#include "finder/UnitCatalogue.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ThreadPool.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every batch the catalogue places, in every test here, is checked against the
// structure's rules; a broken one fails the test that placed it. Built with
// the sanitizers, which look for races and bad memory, not for broken rules,
// the rules are checked where a test asks: every batch would take minutes.
class TVerifyEachBatch : public testing::Environment {
    void SetUp() override { TUnitCatalogue::VerifyEachBatch() = !TOLVANE_SANITIZED; }
};
const testing::Environment* const Verifying = testing::AddGlobalTestEnvironment(new TVerifyEachBatch);

// For a test whose catalogue is large for the sake of the filter: every batch
// of it verified would be hundreds of passes over hundreds of thousands of names.
struct TVerifiedAtTheEnd {
    TVerifiedAtTheEnd() { TUnitCatalogue::VerifyEachBatch() = false; }
    ~TVerifiedAtTheEnd() { TUnitCatalogue::VerifyEachBatch() = !TOLVANE_SANITIZED; }
};

struct TThreads {
    size_t Saved = TThreadPool::MaxThreads();
    ~TThreads() { TThreadPool::MaxThreads() = Saved; }
};

// The two lists as the dialog once kept them.
struct TListModel {
    TStringList Names;
    std::vector<std::string> Paths;
    TListModel() { Names.SetSorted(true); }
    void Add(const std::string& FileName, const std::string& Dir, bool Keep) {
        const std::string Name = Keep ? FileName : ChangeFileExt(FileName, "");
        const int Count = Names.Count();
        const int Index = Names.Add(Name);
        if (Names.Count() > Count) Paths.insert(Paths.begin() + Index, Dir + FileName);
    }
};

std::vector<std::pair<std::string, std::string>> Contents(const TUnitCatalogue& C) {
    std::vector<std::pair<std::string, std::string>> R;
    for (int E : C.SortedEntries()) R.emplace_back(std::string(C.UnitName(E)), C.UnitPath(E));
    return R;
}

std::vector<std::pair<std::string, std::string>> Contents(const TListModel& M) {
    std::vector<std::pair<std::string, std::string>> R;
    for (int I = 0; I < M.Names.Count(); ++I) R.emplace_back(M.Names[I], M.Paths[size_t(I)]);
    return R;
}

std::vector<std::string> Rows(const TUnitCatalogue& C, const TMatches& M) {
    std::vector<std::string> R;
    for (int Row = 0; Row < M.Count(); ++Row) R.emplace_back(C.UnitName(int(M.Entry(Row))));
    return R;
}

std::vector<std::string> Filtered(const TUnitCatalogue& C, const std::string& Text) {
    TMatches M;
    C.Filter(Text, M);
    return Rows(C, M);
}

TEST(Catalogue, FirstFoundWinsUnderEveryLetterCase) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Adds;  // (file, dir)
        bool Keep;
        std::vector<std::pair<std::string, std::string>> Expected;
    } Cases[] = {
        {"names differing in case, two directories",
         {{"SysUtils.pas", "/a/"}, {"SYSUTILS.PAS", "/b/"}},
         true,
         {{"SysUtils.pas", "/a/SysUtils.pas"}}},
        {"names differing in case, one directory",
         {{"UNIT1.pas", "/a/"}, {"Unit1.pas", "/a/"}, {"unit1.PAS", "/a/"}},
         true,
         {{"UNIT1.pas", "/a/UNIT1.pas"}}},
        {"without extensions a compiled unit found first keeps the name",
         {{"Foo.dcu", "/a/"}, {"Foo.pas", "/a/"}, {"Bar.pas", "/a/"}},
         false,
         {{"Bar", "/a/Bar.pas"}, {"Foo", "/a/Foo.dcu"}}},
        {"with extensions both stay",
         {{"Foo.dcu", "/a/"}, {"Foo.pas", "/a/"}},
         true,
         {{"Foo.dcu", "/a/Foo.dcu"}, {"Foo.pas", "/a/Foo.pas"}}},
        {"only the last dot goes",
         {{"a.b.pas", "/x/"}, {"noext", "/x/"}},
         false,
         {{"a.b", "/x/a.b.pas"}, {"noext", "/x/noext"}}},
        {"underscore sorts after the letters",
         {{"_x.pas", "/d/"}, {"b.pas", "/d/"}, {"A.pas", "/d/"}, {"z.pas", "/d/"}},
         true,
         {{"A.pas", "/d/A.pas"}, {"b.pas", "/d/b.pas"}, {"z.pas", "/d/z.pas"}, {"_x.pas", "/d/_x.pas"}}},
    };
    for (const TCase& Case : Cases) {
        TUnitCatalogue C;
        for (const auto& [File, Dir] : Case.Adds) C.Add(File, Dir, Case.Keep);
        EXPECT_EQ(Contents(C), Case.Expected) << Case.Name;
    }
}

TEST(Catalogue, AgreesWithTheSortedListsOnManyNames) {
    const bool Avx2 = TTextScan::UseAvx2();
    // Names that share long beginnings are told apart past what the order keeps of them.
    for (const auto& [Wide, Stems] :
         {std::pair{false, std::vector<std::string>{""}}, std::pair{Avx2, std::vector<std::string>{""}},
          std::pair{Avx2, std::vector<std::string>{"", "a", "aA.bbbbbbbbbb_", "aA.bbbbbbbbbbbbbbbb", "C"}}}) {
        SCOPED_TRACE(std::string(Wide ? "32 bytes at a time" : "16 bytes at a time") + ", " +
                     std::to_string(Stems.size()) + " stems");
        TTextScan::UseAvx2() = Wide;
        std::mt19937 Random(7);
        const std::string Letters = "aAbBcC_.1";
        TUnitCatalogue C;
        TListModel M;
        for (int I = 0; I < 8000; ++I) {
            std::string Name = Stems[Random() % Stems.size()];
            const int Length = 1 + int(Random() % 11);
            for (int J = 0; J < Length; ++J) Name += Letters[Random() % Letters.size()];
            const std::string Dir = "/d" + std::to_string(Random() % 5) + "/";
            const bool Keep = I % 3 != 0;
            C.Add(Name, Dir, Keep);
            M.Add(Name, Dir, Keep);
            // A read puts the files added so far in order, whatever their number.
            if (Random() % 97 == 0) {
                ASSERT_EQ(C.Count(), M.Names.Count());
            }
        }
        ASSERT_EQ(Contents(C), Contents(M));

        for (const std::string Text :
             {"a", "B", "_", "AB", "_.", "c1", "bBb", "zz", ".", "a_B.c", "1.aAbB", "cCcCcCcCcCcCcCcCcC"}) {
            std::vector<std::string> Expected;
            for (const std::string& Name : M.Names)
                if (UpperCase(Name).find(UpperCase(Text)) != std::string::npos) Expected.push_back(Name);
            EXPECT_EQ(Filtered(C, Text), Expected) << Text;

            TMatches Matches;
            C.Filter(Text, Matches);
            for (const std::string& Prefix : {Text, Text.substr(0, 1), Text + "a", std::string("B")}) {
                int FirstPrefix = -1;
                for (size_t I = 0; I < Expected.size() && FirstPrefix < 0; ++I)
                    if (SameText(Expected[I].substr(0, Prefix.size()), Prefix)) FirstPrefix = int(I);
                EXPECT_EQ(Matches.IndexOfPrefix(Prefix), FirstPrefix) << Text << " " << Prefix;
            }
        }
        for (int I = 0; I < M.Names.Count(); I += 97) {
            const int Entry = C.IndexOf(LowerCase(M.Names[I]));
            ASSERT_GE(Entry, 0);
            EXPECT_EQ(C.UnitPath(Entry), M.Paths[size_t(I)]);
        }
    }
}

TEST(Catalogue, FiltersByTextInsideNames) {
    TUnitCatalogue C;
    for (const char* File : {"SysUtils.pas", "Classes.pas", "MySysTools.pas", "System.pas", "sys.inc", "Other.pas"})
        C.Add(File, "/lib/", true);
    EXPECT_EQ(Filtered(C, "sys"),
              (std::vector<std::string>{"MySysTools.pas", "sys.inc", "System.pas", "SysUtils.pas"}));
    EXPECT_EQ(Filtered(C, ""), std::vector<std::string>{});
    EXPECT_EQ(Filtered(C, "pas.pas"), std::vector<std::string>{});
    EXPECT_EQ(Filtered(C, "S.P"), (std::vector<std::string>{"Classes.pas", "MySysTools.pas", "SysUtils.pas"}));
    EXPECT_EQ(C.IndexOf("nothing"), -1);
    C.Add("AVeryLongUnitNameThatSpansBlocks.pas", "/lib/", true);
    EXPECT_EQ(Filtered(C, "unitnamethatspansblocks.P"),
              std::vector<std::string>{"AVeryLongUnitNameThatSpansBlocks.pas"});
    EXPECT_EQ(Filtered(C, "pasclasses"), std::vector<std::string>{}) << "a match never spans two names";
}

// The rows of a filter are those of the catalogue when it ran, whatever is
// added afterwards, also when runs split under them.
TEST(Catalogue, AFiltersRowsStayWhileTheCatalogueGrows) {
    std::mt19937 Random(3);
    const auto Name = [&] {
        std::string N;
        for (int J = 0, L = 2 + int(Random() % 8); J < L; ++J) N += "abcxyz_"[Random() % 7];
        return N;
    };
    TUnitCatalogue C;
    for (int I = 0; I < 3000; ++I) C.Add(Name(), "/d/", true);
    for (const std::string Text : {"a", "xy"}) {
        TMatches Matches;
        C.Filter(Text, Matches);
        const std::vector<std::string> Before = Filtered(C, Text);
        ASSERT_EQ(Rows(C, Matches), Before);
        const int Prefix = Matches.IndexOfPrefix(Text);
        for (int I = 0; I < 20000; ++I) C.Add(Name(), "/e/", true);
        EXPECT_EQ(Rows(C, Matches), Before) << Text;
        EXPECT_EQ(Matches.IndexOfPrefix(Text), Prefix) << Text;
        for (int Row = Matches.Count() - 1; Row >= 0; Row -= 37)  // out of order, across runs
            EXPECT_EQ(C.UnitName(int(Matches.Entry(Row))), Before[size_t(Row)]);
    }
}

// Typing on narrows the previous filter's matches; what it lists is what a
// filter of its own lists, also with entries added between two keys.
TEST(Catalogue, ALongerTextNarrowsThePreviousMatches) {
    std::mt19937 Random(5);
    TUnitCatalogue C;
    const auto AddSome = [&](int Count) {
        for (int I = 0; I < Count; ++I) {
            std::string N;
            for (int J = 0, L = 2 + int(Random() % 9); J < L; ++J) N += "abAB_x."[Random() % 7];
            C.Add(N + ".pas", "/d/", I % 2 == 0);
        }
    };
    AddSome(4000);
    TMatches Typing;
    for (const std::string Text : {"a", "ab", "aba", "xaba", "xaba", "b_", "Ab_", "ab_x", "zab_x"}) {
        C.Filter(Text, Typing);
        EXPECT_EQ(Rows(C, Typing), Filtered(C, Text)) << Text;
        AddSome(300);
    }
}

// A catalogue large enough that a filter's pass is cut into parts on several
// threads lists what one pass lists, also when it narrows a filter over the
// entries added since.
TEST(Catalogue, APassInPartsListsWhatOnePassLists) {
    std::mt19937 Random(11);
    TUnitCatalogue C;
    const auto AddSome = [&](int Count) {
        for (int I = 0; I < Count; ++I) {
            std::string N;
            for (int J = 0, L = 4 + int(Random() % 20); J < L; ++J) N += "abcdefgxyzAQ_."[Random() % 14];
            C.Add(N, "/d/", true);
        }
    };
    const TThreads Restore;
    const auto Listed = [&](const std::string& Text, size_t Threads, TMatches& M) {
        TThreadPool::MaxThreads() = Threads;
        C.Filter(Text, M);
        std::vector<uint32_t> Rows;
        for (int Row = 0; Row < M.Count(); ++Row) Rows.push_back(M.Entry(Row));
        return Rows;
    };
    const TVerifiedAtTheEnd Large;
    AddSome(320000);  // some 4.6 MB of names: two parts
    for (const std::string Text : {"ab", "q_", "zz.x", "gA"}) {
        TMatches One, Parts;
        EXPECT_EQ(Listed(Text, 1, One), Listed(Text, 4, Parts)) << Text;
        EXPECT_EQ(One.IndexOfPrefix(Text), Parts.IndexOfPrefix(Text)) << Text;
    }
    TMatches One, Parts;
    Listed("qqq", 1, One);
    Listed("qqq", 4, Parts);
    AddSome(320000);
    EXPECT_EQ(Listed("qqqa", 1, One), Listed("qqqa", 4, Parts));
    EXPECT_GT(One.Count(), 0);
    EXPECT_EQ(C.Verify(), "");
}

// The pass over a large catalogue, cut into parts, against a plain search of
// every display name: names with and without their extension, several dots
// or none, longer than the scan's steps, texts at a name's ends, in the
// extension a display name leaves out and across its dot; on one thread and
// on several, so that parts begin and end at many names.
TEST(Catalogue, APassInPartsListsWhatAPlainSearchLists) {
    std::mt19937 Random(29);
    TUnitCatalogue C;
    const std::string Letters = "abcpsAPS_.";
    for (int I = 0; I < 150000; ++I) {
        std::string N;
        const int Length = Random() % 50 == 0 ? 40 + int(Random() % 40) : 1 + int(Random() % 12);
        for (int J = 0; J < Length; ++J) N += Letters[Random() % Letters.size()];
        C.Add(N + (Random() % 3 == 0 ? "" : Random() % 2 ? ".pas" : ".ps"), "/d/", Random() % 2 == 0);
    }
    const TThreads Restore;
    const TVerifiedAtTheEnd Large;
    for (const size_t Threads : {size_t(1), size_t(4)}) {
        TThreadPool::MaxThreads() = Threads;
        for (const std::string Text :
             {"ab", "pa", "as", "s.", ".p", "s.pa", "_.a", "pas", "ps", "abcpsabcps", "aP.a"}) {
            std::vector<std::string> Expected;
            for (const int E : C.SortedEntries())
                if (UpperCase(std::string(C.UnitName(E))).find(UpperCase(Text)) != std::string::npos)
                    Expected.emplace_back(C.UnitName(E));
            EXPECT_EQ(Filtered(C, Text), Expected) << Text << " on " << Threads << " threads";
        }
    }
    EXPECT_EQ(C.Verify(), "");
}

// Many files placed together on several threads are listed as placing them
// one after the other lists them: the same entries under the same numbers,
// the same copies in the same order, the same runs' counts of characters.
// Also where one batch falls on a few runs, which fill up while it is placed.
TEST(Catalogue, PlacingOnSeveralThreadsListsWhatOneThreadLists) {
    const TThreads Restore;
    struct TAdd {
        std::string File, Dir;
        bool Keep;
    };
    std::mt19937 Random(5);
    const std::string Letters = "aAbBcCdD_.1";
    std::vector<TAdd> Adds;
    for (int I = 0; I < 150000; ++I) {
        std::string File;
        if (I > 0 && Random() % 8 == 0) {
            File = Adds[Random() % Adds.size()].File;  // found again, in the same folder or another
            if (Random() % 2) File[Random() % File.size()] ^= 0x20;
        } else {
            File = I >= 100000 && I < 110000 ? "zz" : "";  // a stretch of names that all go in a few runs
            for (int J = 0, L = 3 + int(Random() % 12); J < L; ++J) File += Letters[Random() % Letters.size()];
            File += Random() % 2 ? ".pas" : ".ppu";
        }
        Adds.push_back({File, "/d" + std::to_string(Random() % 4) + "/", Random() % 4 != 0});
    }
    const auto Build = [&](size_t Threads, TUnitCatalogue& C) {
        TThreadPool::MaxThreads() = Threads;
        std::mt19937 Reads(9);
        for (const TAdd& A : Adds) {
            C.Add(A.File, A.Dir, A.Keep);
            if (Reads() % 5000 == 0) C.Count();  // whatever is waiting, few files or many
        }
        C.Count();
    };
    TUnitCatalogue One, Several;
    Build(1, One);
    Build(8, Several);
    ASSERT_EQ(One.Count(), Several.Count());
    for (int E = 0; E < One.Count(); ++E) {
        ASSERT_EQ(One.UnitPath(E), Several.UnitPath(E)) << E;
        ASSERT_EQ(One.UnitPaths(E), Several.UnitPaths(E)) << E;
    }
    EXPECT_EQ(One.SortedEntries(), Several.SortedEntries());
    for (const std::string Text : {"a", "_", "z", "zzA", "b1"})
        EXPECT_EQ(Filtered(One, Text), Filtered(Several, Text)) << Text;
}

TEST(Catalogue, RemembersTheCopiesANameShadowsInTheOrderFound) {
    TUnitCatalogue C;
    const std::pair<const char*, const char*> Adds[] = {
        {"SysUtils.pas", "/a/"}, {"Classes.pas", "/a/"},  {"SYSUTILS.PAS", "/b/"},
        {"sysutils.pas", "/b/"}, {"SysUtils.pas", "/a/"},  // the listed file found again: no copy
        {"SysUtils.pas", "/c/"}, {"SYSUTILS.PAS", "/b/"}, {"Windows.pas", "/c/"},
    };
    for (const auto& [File, Dir] : Adds) C.Add(File, Dir, true);
    const int Sys = C.IndexOf("sysutils.pas");
    EXPECT_TRUE(C.Shadows(Sys));
    EXPECT_EQ(C.UnitPaths(Sys),
              (std::vector<std::string>{"/a/SysUtils.pas", "/b/SYSUTILS.PAS", "/b/sysutils.pas", "/c/SysUtils.pas"}))
        << "the winner first, then every other file of the name, one folder's two spellings too";
    for (const char* Unique : {"Classes.pas", "Windows.pas"}) {
        EXPECT_FALSE(C.Shadows(C.IndexOf(Unique))) << Unique;
        EXPECT_EQ(C.UnitPaths(C.IndexOf(Unique)).size(), 1u) << Unique;
    }

    // Many names found many times: each keeps its own copies, in order, as the table of them grows.
    TUnitCatalogue Many;
    for (int Dir = 0; Dir < 3; ++Dir)
        for (int Name = 0; Name < 500; ++Name)
            Many.Add("U" + std::to_string(Name) + ".pas", "/" + std::to_string(Dir) + "/", true);
    for (int Name = 0; Name < 500; Name += 61)
        EXPECT_EQ(
            Many.UnitPaths(Many.IndexOf("u" + std::to_string(Name) + ".pas")),
            (std::vector<std::string>{"/0/U" + std::to_string(Name) + ".pas", "/1/U" + std::to_string(Name) + ".pas",
                                      "/2/U" + std::to_string(Name) + ".pas"}));

    // Without extensions, a compiled unit beside its source is one unit, not two copies.
    TUnitCatalogue WithoutExtensions;
    for (const auto& [File, Dir] : {std::pair{"Foo.dcu", "/a/"}, {"Foo.pas", "/a/"}, {"FOO.DCU", "/b/"}})
        WithoutExtensions.Add(File, Dir, false);
    EXPECT_EQ(WithoutExtensions.UnitPaths(0), (std::vector<std::string>{"/a/Foo.dcu", "/b/FOO.DCU"}));
}

// Names that go above the last run's last name, one batch after another,
// ascending on a long common beginning: the last run splits again and again
// and keeps no skip, which a name above all the others would not share. On
// one thread and, once the catalogue has runs enough, on several.
TEST(Catalogue, NamesAboveTheLastOneGoOnTheLastRun) {
    const TThreads Restore;
    for (const size_t Threads : {1, 8}) {
        SCOPED_TRACE(std::to_string(Threads) + " threads");
        TThreadPool::MaxThreads() = Threads;
        TUnitCatalogue C;
        TListModel M;
        const auto Add = [&](const std::string& Name) {
            C.Add(Name, "/d/", true);
            M.Add(Name, "/d/", true);
        };
        char Number[16];
        for (int I = 0; I < 120000; ++I) {
            std::snprintf(Number, sizeof Number, "%07d", I);
            Add(std::string("UnitWithALongName") + Number);
            if (I % 1000 == 999) Add("V" + std::to_string(I));  // above all of them until the next
        }
        for (const char* Above : {"unitwithalongname9", "W", "w1", "_"}) Add(Above);
        ASSERT_EQ(Contents(C), Contents(M));
        EXPECT_EQ(C.Verify(), "");
    }
}

// A folder listed twice finds every file of it twice: none shadows itself,
// whether found again in the batch that lists it or in a later one.
TEST(Catalogue, AFolderListedTwiceShadowsNothing) {
    const TThreads Restore;
    struct TCase {
        const char* Name;
        int Files;
        size_t Threads;
    } Cases[] = {{"a few, one batch", 40, 1}, {"many, in turn", 30000, 1}, {"many, on several threads", 120000, 8}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TThreadPool::MaxThreads() = Case.Threads;
        TUnitCatalogue C;
        for (int Listing = 0; Listing < 2; ++Listing)
            for (int I = 0; I < Case.Files; ++I)
                C.Add("U" + std::to_string(I * 7919 % Case.Files) + ".pas", "/a/", false);
        ASSERT_EQ(C.Count(), Case.Files);
        EXPECT_EQ(C.Verify(), "");
        for (int E = 0; E < C.Count(); ++E) {
            ASSERT_FALSE(C.Shadows(E)) << C.UnitPath(E);
            ASSERT_EQ(C.UnitPaths(E), std::vector<std::string>{C.UnitPath(E)});
        }
    }
}

// In a catalogue of names this long, a text with fewer matches than a name in
// a thousand narrows the previous filter while it is typed: each key lists
// what a filter of its own lists, the text at a name's beginning, inside it
// and at its end, also after Backspace and with names added between keys.
TEST(Catalogue, TypingNarrowsInALargeCatalogue) {
    std::mt19937 Random(13);
    TUnitCatalogue C;
    const auto AddSome = [&](int Count) {
        for (int I = 0; I < Count; ++I) {
            std::string N;
            for (int J = 0, L = 6 + int(Random() % 10); J < L; ++J) N += "abcdefgh"[Random() % 8];
            if (Random() % 400 == 0) {
                const std::string Typed = Random() % 2 ? "KqJx" : "kqjx";
                const size_t At = Random() % 3 == 0 ? 0 : Random() % 2 ? N.size() : N.size() / 2;
                N.insert(At, Typed.substr(0, 2 + Random() % 3));
            }
            C.Add(N + ".pas", "/d/", false);
        }
    };
    const auto Expected = [&](const std::string& Text) {
        std::vector<std::string> Names;
        for (const int E : C.SortedEntries())
            if (UpperCase(std::string(C.UnitName(E))).find(UpperCase(Text)) != std::string::npos)
                Names.emplace_back(C.UnitName(E));
        return Names;
    };
    const TVerifiedAtTheEnd Large;
    AddSome(200000);
    TMatches Typing;
    for (const std::string Text : {"k", "kq", "kqj", "kqjx", "kqj", "kqjx", "KQ", "kqJ", "kqjx"}) {
        C.Filter(Text, Typing);
        const std::vector<std::string> Listed = Rows(C, Typing);
        ASSERT_EQ(Listed, Expected(Text)) << Text;
        // Each file name and its NUL hold 11 bytes or more.
        EXPECT_LT(Listed.size() * 1000, size_t(C.Count()) * 11) << "few enough that the filter narrows";
        AddSome(5000);
    }
    EXPECT_EQ(C.Verify(), "");
}

// Typed, deleted and typed again, a text narrows the earlier filters kept for
// it, or is one of them again: it lists what a filter of its own lists, with
// and without names added between keys, and with many matches as with few.
TEST(Catalogue, TypingAfterBackspaceListsWhatAFreshFilterLists) {
    std::mt19937 Random(17);
    TUnitCatalogue C;
    const auto AddSome = [&](int Count) {
        for (int I = 0; I < Count; ++I) {
            std::string N;
            for (int J = 0, L = 6 + int(Random() % 10); J < L; ++J) N += "abcdefgh"[Random() % 8];
            if (Random() % 300 == 0) N.insert(Random() % N.size(), std::string("kqjx").substr(0, 2 + Random() % 3));
            C.Add(N + ".pas", "/d/", true);
        }
    };
    const TVerifiedAtTheEnd Large;
    AddSome(200000);
    const std::vector<std::string> Keys = {"k",   "kq",  "kqj",  "kq",  "kqj",  "kqjx", "kqj", "k",   "kq",   "kqj",
                                           "ab",  "abc", "ab",   "abc", "abcd", "b",    "bc",  "bcd", "abcd", "ab",
                                           "kqj", "kq",  "kqjx", "q",   "qj",   "kqj",  "a",   "ab"};
    for (const bool Adding : {false, true}) {
        SCOPED_TRACE(Adding ? "names added between keys" : "no names added");
        TMatches Typing;
        for (const std::string& Text : Keys) {
            C.Filter(Text, Typing);
            ASSERT_EQ(Rows(C, Typing), Filtered(C, Text)) << Text;
            for (const std::string& Prefix : {Text, Text + "a"}) {
                TMatches Fresh;
                C.Filter(Text, Fresh);
                EXPECT_EQ(Typing.IndexOfPrefix(Prefix), Fresh.IndexOfPrefix(Prefix)) << Text << " " << Prefix;
            }
            if (Adding) AddSome(2000);
        }
    }
    EXPECT_EQ(C.Verify(), "");
}

}  // namespace
