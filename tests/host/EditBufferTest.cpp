// The edit buffer: line ends, readers, forward-only undoable writers, undo
// and redo, and the view's conversions.
#include "host/model/BufferOptions.h"
#include "host/model/HostIDE.h"
#include "host/model/LineEnds.h"
#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The content is handed over as a string, so the tests built on this need neither a file on disk
// nor a THostIDE. Every editor gets buffer options of its own.
InterfacePtr<TSourceEditor> MakeEditor(const std::string& FileContent) {
    return InterfacePtr<TSourceEditor>(new TSourceEditor(nullptr, "/nowhere/Unit1.pas", FileContent,
                                                         InterfacePtr<IOTABufferOptions>(new TBufferOptions)));
}

// Reads the whole text the way a client of the reader has to: ask for a full block at the current
// offset, append what came and move on by the count. The appended length is the count, because a
// block is not a terminated string.
std::string ReadAll(IOTASourceEditor& Editor) {
    InterfacePtr<IOTAEditReader> Reader = Editor.CreateReader();
    std::string Text;
    char Block[4096];
    for (int Pos = 0;;) {
        int Count = Reader->GetText(Pos, Block, sizeof Block);
        Text.append(Block, size_t(Count));
        Pos += Count;
        // A block that is not full is the end. A text of exactly 4096 bytes fills the first block,
        // so it takes a second read, which answers 0, to finish.
        if (Count < int(sizeof Block)) return Text;
    }
}

// Makes line breaks show up in a failure message. Neither replacement text holds a CR or an LF, so
// the second pass cannot touch what the first one wrote.
std::string Visible(std::string Text) {
    Text = StringReplace(Text, "\r", "<CR>", rfReplaceAll);
    return StringReplace(Text, "\n", "<LF>", rfReplaceAll);
}

}  // namespace

TEST(LineEnds, ConvertDetectAndSplit) {
    // AsLF is the text with each break turned into one LF. Lines shows that a break ends a line
    // rather than starting one: "a\nb\n" has two lines, not three, and the empty text has none.
    struct Case {
        const char* Name;
        std::string Text;
        TLineEndStyle Detected;
        std::string AsLF;
        std::vector<std::string> Lines;
    };
    const Case Cases[] = {
        {"LF file", "a\nb\n", TLineEndStyle::LF, "a\nb\n", {"a", "b"}},
        {"CR LF file", "a\r\nb\r\n", TLineEndStyle::CRLF, "a\nb\n", {"a", "b"}},
        {"CR file", "a\rb\r", TLineEndStyle::CR, "a\nb\n", {"a", "b"}},
        {"mixed: the first break decides", "a\rb\r\nc\nd", TLineEndStyle::CR, "a\nb\nc\nd", {"a", "b", "c", "d"}},
        {"LF CR is two breaks", "a\n\rb", TLineEndStyle::LF, "a\n\nb", {"a", "", "b"}},
        {"no break at all", "abc", TLineEndStyle::LF, "abc", {"abc"}},
        {"empty", "", TLineEndStyle::LF, "", {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(DetectLineEndStyle(C.Text), C.Detected);
        EXPECT_EQ(Visible(ConvertLineEnds(C.Text, TLineEndStyle::LF)), Visible(C.AsLF));
        // The CR LF form follows from AsLF, which has no CR: "a\nb\nc\nd" becomes
        // "a\r\nb\r\nc\r\nd". A CR LF already in the text must count as one break here, or
        // "a\r\nb" would gain an empty line.
        EXPECT_EQ(Visible(ConvertLineEnds(C.Text, TLineEndStyle::CRLF)),
                  Visible(StringReplace(C.AsLF, "\n", "\r\n", rfReplaceAll)));
        EXPECT_EQ(SplitLines(C.Text), C.Lines);
    }
}

// All three kinds of break in one text: the lone LF and the lone CR each become a pair, and the
// existing pair is not doubled. Offsets into the buffer therefore count two bytes per break, even
// for an LF file.
TEST(EditBuffer, HoldsCrLfWhateverTheFileHas) { EXPECT_EQ(MakeEditor("a\nb\rc\r\nd")->Text(), "a\r\nb\r\nc\r\nd"); }

TEST(EditReader, CopiesBytesAndAnswersTheCount) {
    InterfacePtr<TSourceEditor> Editor = MakeEditor("abcdef");
    InterfacePtr<IOTAEditReader> Reader = Editor->CreateReader();
    char Buffer[8] = {};
    EXPECT_EQ(Reader->GetText(0, Buffer, 4), 4);
    EXPECT_EQ(std::string(Buffer, 4), "abcd");
    // Two bytes are left from offset 4, so asking for eight answers 2. At offset 6, the end of the
    // text, and at a negative offset the answer is 0 and not an exception.
    EXPECT_EQ(Reader->GetText(4, Buffer, 8), 2);
    EXPECT_EQ(std::string(Buffer, 2), "ef");
    EXPECT_EQ(Reader->GetText(6, Buffer, 8), 0);
    EXPECT_EQ(Reader->GetText(-1, Buffer, 8), 0);

    // Block reads as the expert makes them: exactly one block, then two and a half.
    for (size_t Size : {size_t(0), size_t(4096), size_t(4096 * 2 + 2048)}) {
        std::string Text(Size, 'x');
        // Every 97th byte gets a letter that changes from mark to mark: 'a' at 0, 't' at 97 (97 %
        // 26 is 19). A block that is skipped, repeated or shifted then shows up as a difference,
        // which a text of x alone would hide.
        for (size_t I = 0; I < Size; I += 97) Text[I] = char('a' + I % 26);
        EXPECT_EQ(ReadAll(*MakeEditor(Text)), Text) << Size;
    }
}

// The unit the writer tests edit: "uses" starts at offset 22, "B" at 27, the semicolon at 31.
const std::string UnitText = "unit A;\r\n\r\ninterface\r\nuses B, C;\r\n\r\nimplementation\r\nend.\r\n";

TEST(EditWriter, CopiesDeletesAndInsertsAtOffsetsOfTheOriginalText) {
    InterfacePtr<TSourceEditor> Editor = MakeEditor(UnitText);
    // The offsets below are plain numbers, so a change to UnitText has to stop the test here
    // instead of failing later in confusing ways.
    ASSERT_EQ(UnitText.find("uses B"), 22u);
    ASSERT_EQ(UnitText.find(';', 22), 31u);
    {
        // The writer walks the original text once. CopyTo keeps what lies between its place and
        // the offset, DeleteTo skips it, and Insert adds text without moving in the original, so
        // 30 and 31 still mean the "C" and the semicolon after the inserts.
        InterfacePtr<IOTAEditWriter> Writer = Editor->CreateUndoableWriter();
        Writer->CopyTo(27);       // after "uses "
        Writer->DeleteTo(30);     // "B, " goes
        Writer->Insert("Foo, ");  // at the same place
        EXPECT_EQ(Writer->CurrentPos().Line, 4);
        EXPECT_EQ(Writer->CurrentPos().CharIndex, 10);
        Writer->CopyTo(31);  // onto the semicolon: offsets stay those of the original text
        Writer->Insert(",\r  D");
        EXPECT_EQ(Writer->CurrentPos().Line, 5);  // a lone CR breaks the line
        EXPECT_EQ(Writer->CurrentPos().CharIndex, 3);
        // A reader made while the writer lives reads the changed text.
        EXPECT_EQ(ReadAll(*Editor), "unit A;\r\n\r\ninterface\r\nuses Foo, C,\r  D;\r\n\r\nimplementation\r\nend.\r\n");
    }
    EXPECT_TRUE(Editor->GetModified());
}

TEST(EditWriter, CurrentPosCountsLinesOfTheNewText) {
    struct Case {
        const char* Name;
        int CopyTo;
        const char* Insert;
        int Line;
        int CharIndex;
    };
    const Case Cases[] = {
        {"start of the text", 0, "", 1, 0},
        {"inside the first line", 5, "", 1, 5},
        {"start of a line after CR LF", 11, "", 3, 0},
        {"after an inserted CR LF", 11, "x\r\nyy", 4, 2},
        {"after an inserted lone LF", 11, "x\ny", 4, 1},
        {"end of the text", int(UnitText.size()), "", 8, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        InterfacePtr<TSourceEditor> Editor = MakeEditor(UnitText);
        InterfacePtr<IOTAEditWriter> Writer = Editor->CreateUndoableWriter();
        Writer->CopyTo(C.CopyTo);
        Writer->Insert(C.Insert);
        EXPECT_EQ(Writer->CurrentPos().Line, C.Line);
        EXPECT_EQ(Writer->CurrentPos().CharIndex, C.CharIndex);
    }
}

TEST(EditWriter, RefusesToMoveBackOrPastTheEnd) {
    InterfacePtr<TSourceEditor> Editor = MakeEditor(UnitText);
    InterfacePtr<IOTAEditWriter> Writer = Editor->CreateUndoableWriter();
    Writer->CopyTo(10);
    // A refused call must leave the writer at 10, because the test goes on with the same writer.
    // The text's size is still a valid target and one more is not, so the last DeleteTo removes
    // everything from offset 10 on.
    EXPECT_THROW(Writer->CopyTo(9), Exception);
    EXPECT_THROW(Writer->DeleteTo(9), Exception);
    EXPECT_THROW(Writer->DeleteTo(int(UnitText.size()) + 1), Exception);
    Writer->DeleteTo(int(UnitText.size()));
    EXPECT_EQ(Editor->Text(), UnitText.substr(0, 10));
    try {
        Writer->CopyTo(3);
        // FAIL leaves the test at once, so the message below is checked just when CopyTo has
        // thrown.
        FAIL() << "CopyTo behind the writer";
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().find("behind"), std::string::npos) << E.Message();
    }
}

TEST(EditWriter, EachWriterIsOneUndoStep) {
    InterfacePtr<TSourceEditor> Editor = MakeEditor(UnitText);
    {
        // Five calls on one writer turn "uses B, C;" into "uses Bee, C, D;". The braces release
        // the writer before the next one is made, and a single Undo later has to take back both
        // changes.
        InterfacePtr<IOTAEditWriter> Writer = Editor->CreateUndoableWriter();
        Writer->CopyTo(27);
        Writer->DeleteTo(28);
        Writer->Insert("Bee");
        Writer->CopyTo(31);
        Writer->Insert(", D");
    }
    const std::string AfterFirst = Editor->Text();
    {
        InterfacePtr<IOTAEditWriter> Writer = Editor->CreateUndoableWriter();
        // Without a CopyTo first the writer stands at offset 0, so the comment lands in front of
        // "unit A;".
        Writer->Insert("{ top }");
    }
    { InterfacePtr<IOTAEditWriter> Unused = Editor->CreateUndoableWriter(); }  // no change, no step

    // The first Undo must already remove "{ top }". Had the unused writer left a step, this Undo
    // would use it up and the text would still differ from AfterFirst.
    ASSERT_TRUE(Editor->Undo());
    EXPECT_EQ(Editor->Text(), AfterFirst);
    ASSERT_TRUE(Editor->Undo());
    EXPECT_EQ(Editor->Text(), UnitText);
    EXPECT_FALSE(Editor->Undo());
    // Undoing every step leads back to the loaded text, which counts as unmodified; the Redo below
    // moves away from it again.
    EXPECT_FALSE(Editor->GetModified());
    ASSERT_TRUE(Editor->Redo());
    EXPECT_EQ(Editor->Text(), AfterFirst);
    EXPECT_TRUE(Editor->GetModified());
}

TEST(EditBuffer, UserEditsAreOneStepEachAndTrackTheSavedState) {
    InterfacePtr<TSourceEditor> Editor = MakeEditor("abc");
    // Replace takes an offset, a length and the new text. Replacing one character at 1 turns "abc"
    // into "aXYc", and length 0 at offset 0 is a pure insertion.
    Editor->Replace(1, 1, "XY");
    Editor->Replace(0, 0, "-");
    EXPECT_EQ(Editor->Text(), "-aXYc");
    // The saved state is now the one with both edits. The flag follows the place in the undo
    // history: one step back is modified, and the Redo to this very place is not.
    Editor->EditText().MarkSaved();
    EXPECT_FALSE(Editor->GetModified());
    ASSERT_TRUE(Editor->Undo());
    EXPECT_EQ(Editor->Text(), "aXYc");
    EXPECT_TRUE(Editor->GetModified());
    ASSERT_TRUE(Editor->Redo());
    EXPECT_FALSE(Editor->GetModified());
    // A new edit after an undo drops the redo step, and the saved state cannot come back.
    Editor->Undo();
    Editor->Replace(0, 0, "+");
    EXPECT_FALSE(Editor->Redo());
    EXPECT_TRUE(Editor->GetModified());
    // The text is "+aXYc", five characters long, so a start of 10 lies past its end and is
    // refused.
    EXPECT_THROW(Editor->Replace(10, 1, ""), Exception);
}

TEST(EditBuffer, EditsAnywhereKeepTheTextAndItsLoneBreaksAsAPlainStringWould) {
    // Edits that jump about, grow past the gap's room and read in between.
    auto LoneBreaks = [](const std::string& S) {
        int Count = 0;
        // A plain count to compare with: a CR is lone unless an LF follows, an LF unless a CR
        // precedes. The size and zero tests come first, so the neighbour is read only where there
        // is one, and a CR at the end or an LF at the start counts as lone.
        for (size_t I = 0; I < S.size(); ++I)
            Count += (S[I] == '\r' && (I + 1 == S.size() || S[I + 1] != '\n')) ||
                     (S[I] == '\n' && (I == 0 || S[I - 1] != '\r'));
        return Count;
    };
    std::string Expected = "unit A;\r\n\r\ninterface\r\nend.\r\n";
    TEditText Text(Expected);
    struct Step {
        int Pos, Len;
        std::string Inserted;
        bool ReadWhole;
    };
    // Positions refer to the text as the steps before left it, so the order matters. The first
    // step puts "x" between the CR at 7 and its LF, making two lone breaks. The fifth turns a CR
    // into an LF for four, and the sixth pairs one of them again for three. The last two put LF CR
    // at the start, which is two lone breaks and no pair.
    const Step Steps[] = {
        {8, 0, "x", false},
        {9, 0, "y", false},
        {0, 0, "{", false},
        {29, 2, "", false},
        {12, 1, "\n", false},
        {11, 0, "\r", true},  // an LF at a CR: one pair again
        {5, 0, std::string(10000, 'z'), false},
        {10004, 3, "\r", false},
        {2, 10, "", true},
        {0, 0, "\n", false},
        {1, 0, "\r", false},
    };
    for (const Step& Each : Steps) {
        SCOPED_TRACE(Each.Pos);
        Text.Replace(Each.Pos, Each.Len, Each.Inserted);
        Expected.replace(size_t(Each.Pos), size_t(Each.Len), Each.Inserted);
        // The same edit goes to both sides. Equal lengths are asserted first, since the following
        // steps would mean different places once the two drift apart.
        ASSERT_EQ(Text.Length(), int(Expected.size()));
        EXPECT_EQ(Text.LoneBreakCount(), LoneBreaks(Expected));
        EXPECT_EQ(Text.Substr(0, Text.Length()), Expected);
        // Three characters at the edit itself, or fewer near the end: after the step at 29 the
        // text is 29 long and both sides answer an empty string.
        EXPECT_EQ(Text.Substr(Each.Pos, 3), Expected.substr(size_t(Each.Pos), 3));
        if (Each.ReadWhole) {
            EXPECT_EQ(Text.Text(), Expected);
        }
    }
    // Undo answers false when no step is left. The start text has only CR LF pairs, so the count
    // of lone breaks has to come back to 0 along with the text.
    while (Text.Undo()) {}
    EXPECT_EQ(Visible(Text.Text()), Visible("unit A;\r\n\r\ninterface\r\nend.\r\n"));
    EXPECT_EQ(Text.LoneBreakCount(), 0);
}

TEST(EditView, ConvertsCursorCharacterPositionAndOffset) {
    InterfacePtr<TSourceEditor> Editor = MakeEditor("ab\r\n\tcd\r\n\r\nlast");
    InterfacePtr<IOTAEditView> View = Editor->GetTopView();
    ASSERT_TRUE(View);
    // The cast picks the buffer interface of the editor, so both sides are pointers of the same
    // type to the same object.
    EXPECT_EQ(View->GetBuffer().get(), static_cast<IOTAEditBuffer*>(Editor.get()));
    View->SetCursorPos({3, 2});
    TOTAEditPos Cursor = View->GetCursorPos();
    TOTACharPos CharPos;
    View->ConvertPos(true, Cursor, CharPos);
    EXPECT_EQ(CharPos.CharIndex, 2);  // a tab is one column
    EXPECT_EQ(CharPos.Line, 2);
    EXPECT_EQ(View->CharPosToPos(CharPos), 6);
    TOTAEditPos Back;
    View->ConvertPos(false, Back, CharPos);
    EXPECT_EQ(Back.Col, 3);
    EXPECT_EQ(Back.Line, 2);

    struct Case {
        const char* Name;
        TOTACharPos CharPos;
        int Offset;
    };
    // An index past the line's end is held at the end of that line, so {9, 1} gives 2. A line past
    // the text is taken as the last one: {0, 9} gives 11, where "last" starts.
    const Case Cases[] = {
        {"text start", {0, 1}, 0},
        {"end of line 1", {2, 1}, 2},
        {"past the end of line 1 stays before its CR LF", {9, 1}, 2},
        {"empty line 3", {0, 3}, 9},
        {"past the empty line", {4, 3}, 9},
        {"last line without a break", {4, 4}, 15},
        {"line past the text", {0, 9}, 11},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(View->CharPosToPos(C.CharPos), C.Offset);
    }
    TOTACharPos Reverse = View->PosToCharPos(13);
    EXPECT_EQ(Reverse.Line, 4);
    EXPECT_EQ(Reverse.CharIndex, 2);
}

TEST(EditBuffer, RightMarginIsSharedAndStartsAt80) {
    TTempDir Disk;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Disk.File("A.pas", "unit A;")));
    InterfacePtr<IOTABufferOptions> Options = IDE.TopBuffer()->GetBufferOptions();
    EXPECT_EQ(Options->GetRightMargin(), 80);
    // Set through the options of the first buffer and read below through those of another file's
    // buffer, opened afterwards.
    Options->SetRightMargin(60);
    ASSERT_TRUE(IDE.OpenFile(Disk.File("B.pas", "unit B;")));
    EXPECT_EQ(IDE.TopBuffer()->GetBufferOptions()->GetRightMargin(), 60);
}

TEST(EditBuffer, SavingWritesTheFilesOwnLineEnds) {
    struct Case {
        const char* Name;
        std::string File;
        std::string Saved;
    };
    // Each edit inserts a CR LF and a lone CR after "a".
    const Case Cases[] = {
        {"LF stays LF", "a\nb\n", "a1\n2\n3\nb\n"},
        {"CR LF stays CR LF", "a\r\nb\r\n", "a1\r\n2\r\n3\r\nb\r\n"},
        {"CR stays CR", "a\rb\r", "a1\r2\r3\rb\r"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Disk;
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenFile(Disk.File("Text.txt", C.File)));
        {
            InterfacePtr<IOTAEditWriter> Writer = Supports<IOTASourceEditor>(IDE.TopBuffer())->CreateUndoableWriter();
            // Offset 1 is just after "a" in all three files. For the LF file the buffer then holds
            // "a1\r\n2\r3\r\nb\r\n", and saving has to turn its four breaks, inserted or loaded,
            // into LF.
            Writer->CopyTo(1);
            Writer->Insert("1\r\n2\r3");
        }
        ASSERT_TRUE(IDE.CurrentModule()->Save(false, false));
        EXPECT_EQ(Visible(Disk.Read("Text.txt")), Visible(C.Saved));
        EXPECT_FALSE(IDE.TopBuffer()->GetModified());
    }
}
