// TStringList: CommaText both ways, sorted and unsorted lists, duplicates, bad indices.
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

namespace {

// Copies the list into a vector, which can be compared as a whole and is printed in full when a
// test fails.
std::vector<std::string> Items(const TStringList& L) { return {L.begin(), L.end()}; }

// Adds to an unsorted list, so order, duplicates and empty strings are kept as given.
TStringList FromItems(std::vector<std::string> Values) {
    TStringList L;
    for (const std::string& S : Values) L.Add(S);
    return L;
}

// Pairs a list with its text. Cases that hold in both directions are kept apart from those that
// only read, since several texts give the same list: ".pas .inc" and ".pas, .inc" are both written
// back as ".pas,.inc".
struct TCommaCase {
    const char* Name;
    std::vector<std::string> Items;
    const char* Text;
};

// Writing, and reading back what was written.
const TCommaCase WriteCases[] = {
    {"empty list", {}, ""},
    {"one empty item", {""}, "\"\""},
    {"plain items", {".pas", ".inc", ".int"}, ".pas,.inc,.int"},
    {"blank is quoted", {"/home/u/Program Files/Src", "/src"}, "\"/home/u/Program Files/Src\",/src"},
    {"comma is quoted", {"a,b"}, "\"a,b\""},
    {"quote is quoted and doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {"control character is quoted", {"a\tb", "c\nd"}, "\"a\tb\",\"c\nd\""},
    {"empty first item", {"", "a"}, ",a"},
    {"empty last item", {"a", ""}, "a,"},
    {"empty middle item", {"a", "", "b"}, "a,,b"},
    {"high bytes are plain", {"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},
};

TEST(CommaText, WritesAndReadsBack) {
    for (const TCommaCase& C : WriteCases) {
        SCOPED_TRACE(C.Name);
        TStringList L = FromItems(C.Items);
        // A single empty item must be written as two quotes, because an empty text reads back as
        // no items at all.
        EXPECT_EQ(L.CommaText(), C.Text);
        TStringList Back;
        Back.SetCommaText(L.CommaText());
        EXPECT_EQ(Items(Back), C.Items);
    }
}

// Blanks separate items as commas do, but only a comma can create an empty one. A comma at the
// very end adds an empty item, while a comma followed by a blank does not: "a," gives two items
// and "a, " gives one.
const TCommaCase ReadCases[] = {
    {"empty text", {}, ""},
    {"only blanks", {}, "  \t "},
    {"leading blanks and control characters skipped", {"a"}, " \t\r\na"},
    {"unquoted blank ends an item", {".pas", ".inc"}, ".pas .inc"},
    {"blank after a comma skipped", {".pas", ".inc"}, ".pas, .inc"},
    {"blanks around a comma skipped", {"a", "b"}, "a  ,  b"},
    {"tab ends an item", {"a", "b"}, "a\tb"},
    {"quoted item keeps blanks and commas", {"a b,c", "d"}, "\"a b,c\",d"},
    {"doubled quote is one quote", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {"two quotes are one empty item", {""}, "\"\""},
    {"quote left open runs to the end", {"open, still"}, "\"open, still"},
    {"text right after a closing quote is the next item", {"a", "b"}, "\"a\"b"},
    {"final comma adds an empty item", {"a", ""}, "a,"},
    {"final comma then blank adds nothing", {"a"}, "a, "},
    {"leading comma gives an empty item", {"", "a"}, ",a"},
    {"two commas give an empty item", {"a", "", "b"}, "a,,b"},
    {"typed blank after a dot", {".pas", ".", "inc"}, ".pas,. inc"},
    {"bare dot as last item", {".pas", ".inc", "."}, ".pas,.inc,."},
    {"single comma", {"", ""}, ","},
};

TEST(CommaText, Reads) {
    for (const TCommaCase& C : ReadCases) {
        SCOPED_TRACE(C.Name);
        TStringList L;
        // Reading replaces the content, and this item would show up if it did not, even in the
        // cases that expect an empty list.
        L.Add("left over");
        L.SetCommaText(C.Text);
        EXPECT_EQ(Items(L), C.Items);
    }
}

TEST(CommaText, ReadingIntoASortedListSortsAndDropsDuplicates) {
    TStringList L;
    L.SetSorted(true);
    // ".pas" equals ".PAS", which is already in the list, so the later spelling is dropped. Folded
    // to capitals, ".INC" sorts before ".INT".
    L.SetCommaText(".PAS,.inc,.pas,.Int");
    EXPECT_EQ(Items(L), (std::vector<std::string>{".inc", ".Int", ".PAS"}));
}

TEST(StringList, SortedAddKeepsOrderAndIgnoresEqualNames) {
    TStringList L;
    L.SetSorted(true);
    EXPECT_EQ(L.Add("Unit_B"), 0);
    EXPECT_EQ(L.Add("UnitA"), 0);  // letters fold up, so '_' sorts after them
    // 'Z' is 5A and '_' is 5F, so "unitz" goes between "UnitA" and "Unit_B".
    EXPECT_EQ(L.Add("unitz"), 1);
    EXPECT_EQ(L.Add("UNITA"), 0);  // the first name found keeps its place and its case
    EXPECT_EQ(Items(L), (std::vector<std::string>{"UnitA", "unitz", "Unit_B"}));

    int Index = -1;
    EXPECT_TRUE(L.Find("UNITZ", Index));
    EXPECT_EQ(Index, 1);
    // When nothing is found, Index is set to the place where the name would be inserted: 1 for
    // "UnitB", between "UnitA" and "unitz", and 3 for "zzz", behind the last item.
    EXPECT_FALSE(L.Find("UnitB", Index));
    EXPECT_EQ(Index, 1);
    EXPECT_FALSE(L.Find("zzz", Index));
    EXPECT_EQ(Index, 3);
    EXPECT_EQ(L.IndexOf("unit_b"), 2);
    EXPECT_EQ(L.IndexOf("nothing"), -1);
}

TEST(StringList, DuplicatesAcceptedOrRefused) {
    TStringList L;
    L.SetSorted(true);
    L.SetDuplicates(dupAccept);
    L.Add("b");
    L.Add("a");
    L.Add("B");
    EXPECT_EQ(L.Count(), 3);
    int Index = -1;
    EXPECT_TRUE(L.Find("b", Index));
    EXPECT_EQ(Index, 1);  // the first of the equal items

    // Changing the setting leaves the equal items already present alone. It only affects later
    // additions, and a refused one leaves the count as it was.
    L.SetDuplicates(dupError);
    EXPECT_THROW(L.Add("A"), EListError);
    EXPECT_EQ(L.Count(), 3);
}

TEST(StringList, SettingSortedSortsAndKeepsDuplicates) {
    TStringList L = FromItems({".pas", ".INC", ".inc", ".dpr"});
    L.SetSorted(true);
    // Sorting does not apply the duplicates rule, and ".INC" and ".inc", which compare equal, stay
    // in the order they were added.
    EXPECT_EQ(Items(L), (std::vector<std::string>{".dpr", ".INC", ".inc", ".pas"}));
}

TEST(StringList, UnsortedListKeepsInsertionOrder) {
    TStringList L = FromItems({"b", "a"});
    L.Insert(0, "c");
    // An index equal to the count is allowed and appends. The list goes from c,b,a to c,b,a,d,
    // then to c,B,a,d after Put and c,B,d after Delete.
    L.Insert(3, "d");
    L.Put(1, "B");
    L.Delete(2);
    EXPECT_EQ(Items(L), (std::vector<std::string>{"c", "B", "d"}));
    EXPECT_EQ(L.IndexOf("b"), 1);
    TStringList Copy;
    Copy.AddStrings(L);
    // Adding a list to itself must take just the three items it had at the start, giving six,
    // although it grows while they are copied.
    Copy.AddStrings(Copy);
    EXPECT_EQ(Copy.Count(), 6);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
}

TEST(StringList, BadIndexAndSortedEditsRaise) {
    TStringList L = FromItems({"a", "b"});
    // Caught by hand instead of with EXPECT_THROW, because the message has to name the offending
    // index.
    try {
        (void)L[5];
        FAIL() << "no exception";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(L.Delete(-1), EListError);
    EXPECT_THROW(L.Delete(2), EListError);
    // With two items, Insert accepts 0 to 2, while Put and Delete stop at 1.
    EXPECT_THROW(L.Insert(3, "x"), EListError);
    EXPECT_THROW(L.Put(2, "x"), EListError);
    L.SetSorted(true);
    // The index is valid, but placing an item by hand could break the order that Find relies on,
    // so a sorted list refuses it.
    EXPECT_THROW(L.Insert(0, "x"), EListError);
    EXPECT_THROW(L.Put(0, "x"), EListError);
    EXPECT_EQ(L.Count(), 2);
}

}  // namespace
