// Pascal colouring: each kind of token in a table of snippets, and a document
// that follows edits, also those that reach far beyond the edited line, and
// lays out again only the lines an edit changed.

#include "host/ui/PascalHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks colouring at two levels, both spelled as one letter per character so that a failure can
// be read against the source line. The table test calls ColourLine directly, passing its state
// from line to line, and turns the returned runs into a mask. The document tests load text with a
// ColouredTextLayout and a PascalHighlighter attached, edit it through a cursor, and read the
// colours back from the block layouts. They also check when colouring happens, at once or later
// from the event loop, and how much of the view an edit repaints.
char Letter(TPascalColour Colour) {
    switch (Colour) {
        case TPascalColour::Keyword:
            return 'K';
        case TPascalColour::Comment:
            return 'C';
        case TPascalColour::Directive:
            return 'D';
        case TPascalColour::String:
            return 'S';
        case TPascalColour::Number:
            return 'N';
    }
    return '?';
}

// One letter a character: K keyword, C comment, D directive, S string, N number, blank for none.
std::string Mask(size_t Length, const std::vector<TColourRun>& Runs) {
    // Starts out blank, so a character that no run covers reads as uncoloured. Runs are cut off at
    // the line's length, and where two overlap the later one shows.
    std::string mask(Length, ' ');
    for (const TColourRun& run : Runs)
        for (int i = run.Start; i < run.Start + run.Length && i < int(Length); ++i)
            mask[size_t(i)] = Letter(run.Colour);
    return mask;
}

TEST(PascalColouring, EachKindOfTokenLineByLine) {
    // Lines are coloured in order as one text, and each has a mask of its own length. They are
    // std::string so that a line can hold a NUL byte, which needs its length given.
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        std::vector<std::string> Masks;
    };
    const Case cases[] = {
        {"keywords in any letter case", {"Unit A; BEGIN end."}, {"KKKK    KKKKK KKK "}},
        {"identifiers and operators stay plain", {"x := y + 1;"}, {"         N "}},
        {"decimal, float and hexadecimal numbers", {"$FF 1.5e3 42"}, {"NNN NNNNN NN"}},
        {"strings, doubled quotes and character codes", {"'it''s' #13 'open"}, {"SSSSSSS SSS SSSSS"}},
        {"a brace comment", {"a { b } c"}, {"  CCCCC  "}},
        {"a line comment", {"a // b"}, {"  CCCC"}},
        {"a comment holding a string and a keyword", {"{ 'x' end } 'y'"}, {"CCCCCCCCCCC SSS"}},
        {"a directive in braces", {"{$IFDEF X} a"}, {"DDDDDDDDDD  "}},
        {"a directive in parens", {"(*$R+*) end"}, {"DDDDDDD KKK"}},
        {"a brace comment over lines", {"a { b", "", "c } d"}, {"  CCC", "", "CCC  "}},
        {"a paren comment over lines, a brace inside", {"(* {", "} *) end"}, {"CCCC", "CCCC KKK"}},
        {"a directive over lines", {"{$DEFINE", "X} end"}, {"DDDDDDDD", "DD KKK"}},
        {"a line comment ends with its line", {"// { x", "end"}, {"CCCCCC", "KKK"}},
        {"an open string ends with its line", {"'abc", "end"}, {"SSSS", "KKK"}},
        {"a comment after a directive is no directive", {"{$I x} { y", "z }"}, {"DDDDDD CCC", "CCC"}},
        {"directive words used as names",
         {"Circle.Name := Items[Index: Integer]; Read(F, X);"},
         {"                                                 "}},
        {"directive words in their places",
         {"property P: Integer index 1 read F write F; default;"},
         {"KKKKKKKK            KKKKK N KKKK   KKKKK    KKKKKKK "}},
        {"a routine's directives after semicolons",
         {"procedure P; overload; stdcall; external 'x' name 'y';"},
         {"KKKKKKKKK    KKKKKKKK  KKKKKKK  KKKKKKKK SSS KKKK SSS "}},
        {"a directive word at the line's end or before a comment", {"  private { x }"}, {"  KKKKKKK CCCCC"}},
        {"a NUL byte does not end the line", {std::string("a\0 end", 6)}, {"   KKK"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        // Each case starts outside any comment. ColourLine reads the state and updates it for the
        // next line: "a { b" leaves a comment open, the empty line passes it on, and "c } d"
        // colours up to the brace and closes it.
        int state = 0;
        for (size_t i = 0; i < each.Lines.size(); ++i) {
            std::vector<TColourRun> runs = ColourLine(each.Lines[i], state);
            EXPECT_EQ(Mask(each.Lines[i].size(), runs), each.Masks[i]) << "line " << i + 1 << ": " << each.Lines[i];
        }
    }
}

class HighlightedDocument : public ::testing::Test {
protected:
    // Puts the layout in place before the text, and attaches the highlighter to a document that is
    // already filled. The document owns the layout. FHighlighter is null until this has run, so a
    // test calls Load first.
    void Load(const QString& Text) {
        FDocument.setDocumentLayout(new ColouredTextLayout(&FDocument));
        FDocument.setPlainText(Text);
        FHighlighter = new PascalHighlighter(&FDocument);
    }
    // The colour of the character at Column (0-based) of Line, as a letter of Mask.
    char ColourAt(int Line, int Column) const {
        QTextBlock block = FDocument.findBlockByNumber(Line);
        // The highlighter's colours are found in the layout's formats, not in the document's
        // character formats. A range covers its start but not its end, and its format is matched
        // against each colour's to get the letter.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (Column >= range.start && Column < range.start + range.length)
                for (TPascalColour colour : {TPascalColour::Keyword, TPascalColour::Comment, TPascalColour::Directive,
                                             TPascalColour::String, TPascalColour::Number})
                    if (range.format == PascalHighlighter::Format(colour)) return Letter(colour);
        return ' ';
    }
    // Replaces Length characters at Column of Line by Text.
    void Insert(int Line, int Column, const QString& Text, int Length = 0) {
        QTextCursor cursor(FDocument.findBlockByNumber(Line));
        cursor.setPosition(cursor.position() + Column);
        // Extends the selection over the characters to replace, which insertText then removes and
        // fills in a single edit. With a Length of 0 nothing is selected and the text is just
        // inserted.
        cursor.setPosition(cursor.position() + Length, QTextCursor::KeepAnchor);
        cursor.insertText(Text);
    }

    QTextDocument FDocument;
    PascalHighlighter* FHighlighter = nullptr;
};

TEST_F(HighlightedDocument, EditsRecolourTheLinesTheyReach) {
    Load("unit A;\nbegin\n  x := 1;\nend.");
    EXPECT_EQ(ColourAt(0, 0), 'K');
    EXPECT_EQ(ColourAt(2, 7), 'N');

    Insert(1, 5, " {");  // the comment runs to the end of the text
    for (int line : {2, 3}) EXPECT_EQ(ColourAt(line, 2), 'C') << line;
    Insert(2, 0, "}");  // and now it ends at the start of the next line
    EXPECT_EQ(ColourAt(2, 0), 'C');
    // The inserted brace moves the line one to the right, so the digit once at column 7 is now at
    // 8.
    EXPECT_EQ(ColourAt(2, 8), 'N');
    EXPECT_EQ(ColourAt(3, 0), 'K');

    Insert(0, 0, "{$MODE objfpc}");
    EXPECT_EQ(ColourAt(0, 3), 'D');
    // The directive takes columns 0 to 13 and "unit" begins at 14, so column 15 is inside the
    // keyword.
    EXPECT_EQ(ColourAt(0, 15), 'K');

    // Lines joined and split again: each keeps the colours of its own text.
    QTextCursor join(FDocument.findBlockByNumber(1));
    join.deletePreviousChar();  // "{$MODE objfpc}unit A;begin {"
    EXPECT_EQ(ColourAt(0, 21), 'K');
    EXPECT_EQ(ColourAt(0, 27), 'C');
    // The cursor still stands where the two lines met, so the break goes back to the same place.
    join.insertText("\n");
    EXPECT_EQ(ColourAt(0, 15), 'K');
    EXPECT_EQ(ColourAt(0, 21), ' ');
    EXPECT_EQ(ColourAt(1, 0), 'K');
    EXPECT_EQ(ColourAt(1, 6), 'C');
}

TEST_F(HighlightedDocument, AFarReachingChangeColoursAScreenfulAtOnceAndTheRestFromTheEventLoop) {
    QStringList lines;
    for (int i = 0; i < 3 * PascalHighlighter::ChunkBlocks; ++i) lines << "  x := x + 1; end;";
    Load(lines.join('\n'));
    EXPECT_TRUE(FHighlighter->Waiting()) << "the whole text is not coloured at once";
    // Colours whatever is still waiting without going through the event loop, so that the edit
    // below starts from a fully coloured text.
    FHighlighter->Finish();
    int last = 3 * PascalHighlighter::ChunkBlocks - 1;
    EXPECT_EQ(ColourAt(last, 14), 'K');

    Insert(0, 0, "{");
    // Lines up to this one are coloured within the edit itself; column 14 is the start of "end" on
    // every line but the first.
    EXPECT_EQ(ColourAt(PascalHighlighter::ImmediateBlocks - 1, 14), 'C');
    EXPECT_EQ(ColourAt(last, 14), 'K') << "not yet";
    EXPECT_TRUE(FHighlighter->Waiting());
    // Ten turns are ample for three chunks, and the limit makes a highlighter that never finishes
    // fail rather than hang.
    for (int turn = 0; turn < 10 && FHighlighter->Waiting(); ++turn) QApplication::processEvents();
    EXPECT_FALSE(FHighlighter->Waiting());
    EXPECT_EQ(ColourAt(last, 14), 'C');

    // Closing it again while the rest waits: the lines after come back to code.
    Insert(0, 1, "}");
    FHighlighter->Finish();
    EXPECT_EQ(ColourAt(0, 0), 'C');
    EXPECT_EQ(ColourAt(last, 14), 'K');
}

TEST_F(HighlightedDocument, AnEditWithinALineLaysOutAndRepaintsThatLineAlone) {
    Load("unit A;\nbegin\n  x := 1; { note }\n  y := 'text' + x;\nend.");
    for (int line = 0; line < FDocument.blockCount(); ++line)
        qobject_cast<QPlainTextDocumentLayout*>(FDocument.documentLayout())
            ->ensureBlockLayout(FDocument.findBlockByNumber(line));
    // The cases run one after another on the same text. Typing z moves the note's brace from
    // column 10 to 11 and deleting it moves it back. Turning y into "end" moves the string from
    // column 7 to 9, where the last case selects its six characters, quotes included.
    struct Case {
        const char* Name;
        int Line, Column, Length;
        QString Text;
        int ColourColumn;
        char Colour;
    };
    // Each moves the colours after it along its line, or changes them.
    const Case cases[] = {
        {"a letter typed", 2, 2, 0, "z", 11, 'C'},
        {"a letter deleted", 2, 2, 1, "", 10, 'C'},
        {"a name turned keyword", 3, 2, 1, "end", 4, 'K'},
        {"a selection typed over", 3, 9, 6, "42", 9, 'N'},
    };
    // Holds the number of the last block asked to repaint, with -1 for none, and a count of
    // requests that go beyond a single block. Both are reset before each edit.
    int repainted = -1, whole = 0;
    QObject::connect(FDocument.documentLayout(), &QAbstractTextDocumentLayout::updateBlock,
                     [&](const QTextBlock& Block) { repainted = Block.blockNumber(); });
    QObject::connect(FDocument.documentLayout(), &QAbstractTextDocumentLayout::update, [&] { ++whole; });
    for (const Case& c : cases) {
        repainted = -1, whole = 0;
        Insert(c.Line, c.Column, c.Text, c.Length);
        EXPECT_EQ(whole, 0) << c.Name << ": the whole view repainted";
        EXPECT_EQ(repainted, c.Line) << c.Name;
        EXPECT_EQ(ColourAt(c.Line, c.ColourColumn), c.Colour) << c.Name;
        // A layout that was cleared and not rebuilt has no lines, so this shows that the edited
        // line was laid out again by the time the edit returned.
        EXPECT_GT(FDocument.findBlockByNumber(c.Line).layout()->lineCount(), 0) << c.Name << ": laid out";
    }
    // A change of lines still lays them all out.
    Insert(1, 5, "\n  x := 2;");
    EXPECT_EQ(ColourAt(2, 7), 'N');
    EXPECT_EQ(FDocument.findBlockByNumber(2).text(), "  x := 2;");
}

}  // namespace
