// The language server's reading of a document: the client's positions (UTF-16 within a line,
// Latin-1 for a file that is no UTF-8) beside byte offsets, the Pascal names it asks about,
// and the edits that turn one text into another.
#include "tools/tolvane/LspText.h"

#include <gtest/gtest.h>

namespace {

TEST(LspText, PositionsAsTheClientCountsThem) {
    // "ab", "éx" (é two bytes, one unit), "😀y" (four bytes, two units) ending in CR LF, "z".
    const TLspText Utf8("ab\n\xC3\xA9x\n\xF0\x9F\x98\x80y\r\nz");
    // "ñéx" in Latin-1: each byte one character, ñ no lead byte of four.
    const TLspText Latin1("\xF1\xE9x\nab");
    struct TCase {
        const char* Name;
        const TLspText& Text;
        int Line, Character, Offset;
        bool RoundTrip;  // the offset gives the position back
    } Cases[] = {
        {"after a two-byte character", Utf8, 1, 1, 5, true},
        {"after a surrogate pair", Utf8, 2, 2, 11, true},
        {"past the line's end, before its CR LF", Utf8, 2, 9, 12, false},
        {"past the last line", Utf8, 9, 0, 15, false},
        {"a Latin-1 byte is a character", Latin1, 0, 2, 2, true},
        {"Latin-1, the second line", Latin1, 1, 2, 6, true},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(Case.Text.Offset(Case.Line, Case.Character), Case.Offset) << Case.Name;
        if (!Case.RoundTrip) continue;
        const QJsonObject Position = Case.Text.Position(Case.Offset);
        EXPECT_EQ(Position.value("line").toInt(), Case.Line) << Case.Name;
        EXPECT_EQ(Position.value("character").toInt(), Case.Character) << Case.Name;
    }
    EXPECT_EQ(Latin1.Decode("\xE9"), QString::fromUtf8("\xC3\xA9"));
}

TEST(LspText, PascalNamesAtAPlace) {
    const std::string Unit =
        "unit Core.Main;\ninterface\nuses Core.Utils;\nimplementation\nuses Lists;\nbegin\n  Lists.Add(1);\nend.\n";
    const auto At = [&](const char* Text, int Into) { return int(Unit.find(Text)) + Into; };
    ASSERT_TRUE(NameAt(Unit, At("Utils", 2)));
    EXPECT_EQ(NameAt(Unit, At("Utils", 2))->Name, "Core.Utils");
    EXPECT_EQ(NameAt(Unit, At("Add", 0))->Name, "Lists.Add");
    EXPECT_FALSE(NameAt(Unit, At("begin", 1)));

    int Clause = -1;
    const std::optional<TNameAt> Entry = UsesEntryAt(Unit, At("Core.Utils", 1), Clause);
    ASSERT_TRUE(Entry);
    EXPECT_EQ(Entry->Name, "Core.Utils");
    EXPECT_EQ(Clause, 0);
    ASSERT_TRUE(UsesEntryAt(Unit, At("Lists;", 1), Clause));
    EXPECT_EQ(Clause, 1);
    EXPECT_FALSE(UsesEntryAt(Unit, At("Lists.Add", 1), Clause)) << "a reference, not the entry";

    const std::optional<TNameAt> Heading = UnitHeadingName(Unit);
    ASSERT_TRUE(Heading);
    EXPECT_EQ(Heading->Name, "Core.Main");
    EXPECT_EQ(Unit.substr(size_t(Heading->Start), size_t(Heading->End - Heading->Start)), "Core.Main");
    EXPECT_FALSE(UnitHeadingName("program P;\nbegin\nend.\n"));
}

TEST(LspText, EditsThatMakeTheNewText) {
    const auto Applied = [](std::string Text, const std::vector<TTextEdit>& Edits) {
        for (auto Edit = Edits.rbegin(); Edit != Edits.rend(); ++Edit)
            Text.replace(size_t(Edit->Start), size_t(Edit->End - Edit->Start), Edit->NewText);
        return Text;
    };
    struct TCase {
        const char* Name;
        std::string Old, New;
        size_t Edits;
    } Cases[] = {
        {"a name replaced on two lines", "uses A;\nx\nA.B;\n", "uses Bee;\nx\nBee.B;\n", 2},
        {"lines inserted", "unit U;\ninterface\nimplementation\n", "unit U;\ninterface\nuses X;\nimplementation\n", 1},
        {"a character of several bytes kept whole", "a\xC3\xA9", "a\xC3\xA8", 1},
        {"nothing changed", "same\n", "same\n", 0},
    };
    for (const TCase& Case : Cases) {
        const std::vector<TTextEdit> Edits = Differences(Case.Old, Case.New);
        EXPECT_EQ(Edits.size(), Case.Edits) << Case.Name;
        EXPECT_EQ(Applied(Case.Old, Edits), Case.New) << Case.Name;
    }
    EXPECT_EQ(Differences("a\xC3\xA9", "a\xC3\xA8")[0].Start, 1) << "the edit starts at the character, not inside it";
}

}  // namespace
