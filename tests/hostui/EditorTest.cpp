// Source editors over the edit buffers: what the user types is what the
// expert reads, undo covers everyone's edits, Enter keeps the indent, Alt
// chords type nothing, a keystroke repaints its own line, and closing asks first.

#include "WindowFixture.h"

#include "host/model/SourceEditor.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>

#include <utility>

namespace {

// Drives an editor tab with simulated keys, clipboard, scrolling and direct buffer edits, then
// compares three things: the buffer's bytes, what a reader gets from it, and what the widget shows
// or repaints. ReaderText pulls the buffer out through the reader interface, and ExpectInStep sets
// that text against the widget's document, so a test can call it after each edit and find the
// first one that parts them. Window-level tests queue answers in FAnswers before an action and
// afterwards check the questions gathered in FAsked. Both lists belong to the fixture and carry
// over within a test, so a test that loops over cases has to clear them or count across steps.
std::string ReaderText(TSourceEditor& Editor) {
    InterfacePtr<IOTAEditReader> reader = Editor.CreateReader();
    std::string text;
    char block[7];  // small, so that reading crosses many blocks
    // The length read so far is the position of the next read, so the blocks join without gap or
    // overlap. The loop ends when nothing more is copied.
    for (int copied; (copied = reader->GetText(int(text.size()), block, sizeof block)) > 0;) text.append(block, copied);
    return text;
}

class EditorTest : public WindowTest {
protected:
    // The widget shows exactly the buffer as a reader sees it.
    void ExpectInStep(EditorTab* Tab) {
        // Compares the raw text, because toPlainText would turn paragraph and line separators
        // alike into a newline and hide a difference between them.
        EXPECT_EQ(Tab->document()->toRawText(), EditorTab::ShownText(ReaderText(*Tab->Editor())));
    }
};

TEST_F(EditorTest, TypingPastingAndDeletingGoThroughTheBufferAndUndoRestoresEveryByte) {
    // A Latin-1 byte and a UTF-8 sequence must both come back unchanged.
    EditorTab* tab =
        Open(Write("Unit1.pas", "unit Unit1;\n\ninterface\n\n{ caf\xe9 caf\xc3\xa9 }\n\nimplementation\n\nend.\n"));
    ASSERT_NE(tab, nullptr);
    TSourceEditor& editor = *tab->Editor();
    const std::string original = editor.Text();

    // Columns count from 1, so column 10 is just behind the nine letters of "interface".
    tab->SetCursor(3, 10);
    QTest::keyClicks(tab, " uses");
    ExpectInStep(tab);
    QTest::keyClick(tab, Qt::Key_Return);
    QTest::keyClicks(tab, "Foo");
    QTest::keyClick(tab, Qt::Key_Return, Qt::ShiftModifier);  // a line separator: a CR LF in the buffer
    ExpectInStep(tab);
    QApplication::clipboard()->setText("Bar,\nBaz;");
    tab->paste();
    ExpectInStep(tab);
    // Backspace takes the pasted semicolon, Home goes to the start of "Baz", and Delete takes its
    // B. That leaves the "az" which the search below expects.
    QTest::keyClick(tab, Qt::Key_Backspace);
    QTest::keyClick(tab, Qt::Key_Home);
    QTest::keyClick(tab, Qt::Key_Delete);
    ExpectInStep(tab);
    EXPECT_NE(editor.Text().find("interface uses\r\nFoo\r\nBar,\r\naz"), std::string::npos) << editor.Text();

    // The expert's writer: one step of its own, with the lone carriage return
    // that Add Unit writes shown as a line break.
    {
        // The offset ends just before the semicolon, so the first line becomes "unit Unit1,", a
        // lone CR and "  Qux;". The inner block ends the writer's scope before the texts are
        // compared.
        InterfacePtr<IOTAEditWriter> writer = editor.CreateUndoableWriter();
        writer->CopyTo(int(editor.Text().find("Unit1;")) + 5);
        writer->Insert(",\r  Qux");
    }
    ExpectInStep(tab);
    const std::string edited = editor.Text();
    EXPECT_TRUE(editor.GetModified());

    int undone = 0;
    while (editor.EditText().CanUndo()) {
        QTest::keyClick(tab, Qt::Key_Z, Qt::ControlModifier);
        ExpectInStep(tab);
        // Bounds the loop, so that an undo which never empties the list fails the test instead of
        // hanging it.
        ASSERT_LT(++undone, 100);
    }
    // This compares bytes, so the lone Latin-1 byte must not have been widened to UTF-8 or
    // replaced on its way through the widget.
    EXPECT_EQ(editor.Text(), original);
    // Undoing back to the loaded text must also clear the modified state, not just restore the
    // text.
    EXPECT_FALSE(editor.GetModified());
    while (editor.EditText().CanRedo()) tab->Redo();
    EXPECT_EQ(editor.Text(), edited);
    ExpectInStep(tab);
}

TEST_F(EditorTest, EnterKeepsTheIndentOfTheLineAsWrittenInOneUndoStep) {
    struct {
        const char* Name;
        std::string Line;
        int Column;
        std::string Result;
        int NewColumn;
    } cases[] = {
        {"spaces", "    x := 1;", 12, "    x := 1;\r\n    ", 5},
        {"tabs and spaces as written", "\t \tx;", 6, "\t \tx;\r\n\t \t", 4},
        {"from inside the indent", "    x;", 3, "  \r\n    x;", 3},
        {"in the middle of the line", "  a b", 4, "  a\r\n   b", 3},
        {"no indent", "x;", 3, "x;\r\n", 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        EditorTab* tab = Open(Write("Indent.pas", each.Line));
        ASSERT_NE(tab, nullptr);
        tab->SetCursor(1, each.Column);
        QTest::keyClick(tab, Qt::Key_Return);
        EXPECT_EQ(tab->Editor()->Text(), each.Result);
        EXPECT_EQ(tab->CursorLine(), 2);
        EXPECT_EQ(tab->CursorColumn(), each.NewColumn);
        ExpectInStep(tab);
        // A single Ctrl+Z has to remove both the break and the copied indent. CanUndo being false
        // afterwards shows that no second step was recorded.
        QTest::keyClick(tab, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(tab->Editor()->Text(), each.Line);
        EXPECT_FALSE(tab->Editor()->EditText().CanUndo());
        // Every case uses the same file name, so the tab goes before the next case writes and
        // opens the file again.
        FWindow->CloseTab(tab);
    }
}

TEST_F(EditorTest, AltChordsThatNoMenuTakesTypeNothingAndAltGrStillTypes) {
    EditorTab* tab = Open(Write("Unit1.pas", "unit Unit1;\n"));
    ASSERT_NE(tab, nullptr);
    // Text is what the key event carries and Typed the bytes expected in the buffer. The two
    // differ for plain Alt chords, which carry a letter but must insert nothing, and for the
    // accented letter, which is stored as one Latin-1 byte.
    struct {
        const char* Name;
        Qt::Key Key;
        QString Text;
        Qt::KeyboardModifiers Modifiers;
        std::string Typed;
    } keys[] = {
        {"Alt+G", Qt::Key_G, "g", Qt::AltModifier, ""},
        {"Alt+Shift+K", Qt::Key_K, "K", Qt::AltModifier | Qt::ShiftModifier, ""},
        {"Alt+1", Qt::Key_1, "1", Qt::AltModifier, ""},
        {"AltGr as Ctrl+Alt", Qt::Key_Q, "@", Qt::ControlModifier | Qt::AltModifier, "@"},
        {"AltGr as the group switch", Qt::Key_E, QString(QChar(0xe9)), Qt::GroupSwitchModifier, "\xe9"},
        {"AltGr as level three", Qt::Key_BracketLeft, "[", Qt::NoModifier, "["},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.Name);
        const std::string before = tab->Editor()->Text();
        tab->SetCursor(1, 1);
        // The event is sent with its text given explicitly, since a layout's AltGr character, such
        // as @ on the Q key, can't be derived from the key code.
        QTest::sendKeyEvent(QTest::Click, tab, key.Key, key.Text, key.Modifiers);
        EXPECT_EQ(tab->Editor()->Text(), key.Typed + before);
        ExpectInStep(tab);
    }
}

TEST_F(EditorTest, ChangesThatSplitOrJoinLineBreaksStayInStepBothWays) {
    EditorTab* tab = Open(Write("Unit1.pas", "a\r\nb\r\nc\r\nend.\r\n"));
    ASSERT_NE(tab, nullptr);
    TSourceEditor& editor = *tab->Editor();
    const std::string original = editor.Text();
    // Pos and Len are byte offsets into the buffer. At the start offset 1 holds a CR and offset 2
    // its LF, so inserting at 2 parts the pair. The changes build on each other: each one meets
    // the text that the previous change and its typing left behind.
    struct {
        const char* Name;
        int Pos, Len;
        std::string Text;
    } changes[] = {
        {"into a CR LF", 2, 0, "x"},         {"out of it again", 2, 1, ""},
        {"the LF of a pair", 2, 1, ""},      {"an LF after a lone CR", 2, 0, "\n"},
        {"lines for a lone LF", 3, 4, "\n"}, {"a CR before a lone LF", 3, 0, "\r"},
    };
    for (const auto& each : changes) {
        SCOPED_TRACE(each.Name);
        editor.Replace(each.Pos, each.Len, each.Text);
        ExpectInStep(tab);
        // Typing after the change, with and without lone breaks in the text.
        tab->SetCursor(2, 1);
        // Return opens a new line after the Z and Backspace at its start joins the two again, so a
        // break is both made and removed next to whatever breaks the change left.
        QTest::keyClicks(tab, "Z");
        QTest::keyClick(tab, Qt::Key_Return);
        QTest::keyClick(tab, Qt::Key_Backspace);
        ExpectInStep(tab);
    }
    QTextCursor all = tab->textCursor();
    // These are document positions, where a paragraph break counts as one, unlike the two bytes of
    // a CR LF in the buffer. Typing over this selection removes several lines and inserts a letter
    // in one go.
    all.setPosition(1);
    all.setPosition(8, QTextCursor::KeepAnchor);
    tab->setTextCursor(all);
    QTest::keyClicks(tab, "q");
    ExpectInStep(tab);
    while (editor.Undo()) ExpectInStep(tab);
    // The loop above checked the widget after each step back; this shows that the steps together
    // also restore the bytes, line breaks included.
    EXPECT_EQ(editor.Text(), original);
    ExpectInStep(tab);
}

TEST_F(EditorTest, LinesAreNumberedTheCursorsLineMarkedAndTheFontMonospace) {
    std::string lines;
    for (int i = 0; i < 1200; ++i) lines += "x;\n";
    EditorTab* tab = Open(Write("Long.pas", "unit Long;\n" + lines + "end.\n"));
    ASSERT_NE(tab, nullptr);
    // The narrowest and widest letters take the same room only in a monospace font, whichever
    // family the system supplied.
    EXPECT_EQ(tab->fontMetrics().horizontalAdvance("iiii"), tab->fontMetrics().horizontalAdvance("WWWW"))
        << QFontInfo(tab->font()).family().toStdString();
    QWidget* numbers = tab->LineNumbers();
    ASSERT_TRUE(numbers->isVisible());
    EXPECT_GE(numbers->width(), tab->fontMetrics().horizontalAdvance("1202"));
    EXPECT_EQ(tab->viewport()->geometry().left(), numbers->geometry().right() + 1) << "the text starts beside them";

    // On screen as the window shows it, right of the text, so that a mark left behind shows too.
    const QColor hit(0xa0, 0xe0, 0xff);
    const QString mark = QColor(0xff, 0xf8, 0xd8).name(), plain = tab->palette().color(QPalette::Base).name();
    // Line counts from 1 while blocks count from 0. The pixel is read 8 pixels in from the right
    // edge, where these short lines have no text, and pending paints are handled first so that the
    // screen is up to date.
    auto shownColour = [tab](int Line) {
        QApplication::processEvents();
        QTextCursor at(tab->document()->findBlockByNumber(Line - 1));
        QPoint point = tab->viewport()->mapTo(tab->window(),
                                              QPoint(tab->viewport()->width() - 8, tab->cursorRect(at).center().y()));
        QImage shown = tab->screen()->grabWindow(tab->window()->winId(), point.x(), point.y(), 1, 1).toImage();
        return shown.pixelColor(0, 0).name();
    };
    tab->SetCursor(700, 2);
    EXPECT_EQ(shownColour(700), mark);
    EXPECT_EQ(shownColour(701), plain);
    // A line another part marks (a search's hit, a breakpoint) shows beside it, and stays as the cursor moves.
    QTextEdit::ExtraSelection other;
    other.format.setBackground(hit);
    other.format.setProperty(QTextFormat::FullWidthSelection, true);
    other.cursor = QTextCursor(tab->document()->findBlockByNumber(701));
    // Only the foreign selection is passed in. The cursor line's own mark isn't part of the list,
    // yet has to survive the call and go on moving.
    tab->setExtraSelections({other});
    EXPECT_EQ(shownColour(700), mark);
    EXPECT_EQ(shownColour(702), hit.name());
    QTest::keyClick(tab, Qt::Key_Down);
    EXPECT_EQ(shownColour(700), plain) << "the mark stayed behind";
    EXPECT_EQ(shownColour(701), mark);
    EXPECT_EQ(shownColour(702), hit.name());
    QTest::keyClick(tab, Qt::Key_Down);
    EXPECT_EQ(shownColour(702), hit.name()) << "the cursor's line shows other marks over its own";
}

// The region painted on a widget since the last Take.
class TPaintedRegion : public QObject {
public:
    explicit TPaintedRegion(QWidget* Widget) { Widget->installEventFilter(this); }
    QRegion Take() {
        QApplication::processEvents();
        // Hands over the collected region and empties it in one step, so the next Take reports
        // only later paints. Events are processed first, because Qt delays and merges updates.
        return std::exchange(FRegion, QRegion());
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) FRegion += static_cast<QPaintEvent*>(Event)->region();
        // The base class returns false here, which lets the paint event go on to the widget; the
        // filter only watches.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QRegion FRegion;
};

TEST_F(EditorTest, TypingRepaintsItsLineAloneAndTheNumbersOnlyWhenTheyChange) {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "  Total := Total + Items[I].Count * $10; // add\n";
    EditorTab* tab = Open(Write("Long.pas", "unit Long;\nimplementation\nbegin\n" + lines + "end.\n"));
    ASSERT_NE(tab, nullptr);
    tab->SetCursor(100, 5);
    TPaintedRegion text(tab->viewport()), numbers(tab->LineNumbers());
    // The first edits mark the module modified and enable Undo, which the window shows around the editor.
    QTest::keyClick(tab, Qt::Key_Y);
    QTest::keyClick(tab, Qt::Key_Backspace);
    QTest::qWait(50);
    // Throws away everything painted so far, so that the loop measures its own keystrokes alone.
    text.Take(), numbers.Take();
    const int lineHeight = tab->fontMetrics().height();
    for (int key : {Qt::Key_X, Qt::Key_Backspace, Qt::Key_Delete}) {
        QTest::keyClick(tab, Qt::Key(key));
        QRect painted = text.Take().boundingRect();
        EXPECT_FALSE(painted.isEmpty()) << key;
        // The height is that of the bounding rectangle, so even a small stray repaint on a distant
        // line makes it too tall. Two line heights leave some room around the edited line.
        EXPECT_LE(painted.height(), 2 * lineHeight) << key << ": the text repainted beyond its line";
        EXPECT_TRUE(numbers.Take().isEmpty()) << key << ": the numbers repainted";
    }
    QTest::keyClick(tab, Qt::Key_Down);
    text.Take();
    // Moving the cursor changes two numbers, the one left and the one reached, and here the whole
    // column is expected to repaint.
    EXPECT_EQ(numbers.Take().boundingRect().height(), tab->LineNumbers()->height()) << "the bold number moved";
    ExpectInStep(tab);

    // A line added at the end of a short unit, away from the cursor (as an expert's writer adds it), repaints
    // itself alone, and its number with it.
    EditorTab* shortTab = Open(Write("Short.pas", "unit Short;\nend.\n"));
    ASSERT_NE(shortTab, nullptr);
    shortTab->SetCursor(1, 1);
    TPaintedRegion shortNumbers(shortTab->LineNumbers());
    QTest::qWait(50);
    shortNumbers.Take();
    TSourceEditor& buffer = *shortTab->Editor();
    buffer.Replace(int(buffer.Text().size()), 0, "\r\n{ added }");
    QTextCursor added(shortTab->document()->lastBlock());
    EXPECT_TRUE(shortNumbers.Take().contains(
        QPoint(shortTab->LineNumbers()->width() / 2, shortTab->cursorRect(added).center().y())))
        << "the new line's number was not painted";
}

TEST_F(EditorTest, TheLinesInViewKeepTheirShapedGlyphsAndLetThemGoWhenTheyLeaveIt) {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "  Total := Total + Items[I].Count * $10; // add\n";
    EditorTab* tab = Open(Write("Long.pas", "unit Long;\nimplementation\nbegin\n" + lines + "end.\n"));
    ASSERT_NE(tab, nullptr);
    auto expectKeptInView = [tab](const char* After) {
        QApplication::processEvents();
        const int top = tab->cursorForPosition(QPoint(0, 0)).blockNumber();
        const int bottom = tab->cursorForPosition(QPoint(0, tab->viewport()->height() - 1)).blockNumber();
        int kept = 0;
        for (QTextBlock block = tab->document()->firstBlock(); block.isValid(); block = block.next()) {
            if (!block.layout()->cacheEnabled()) continue;
            ++kept;
            // The line just below the view may count as in it.
            EXPECT_TRUE(block.blockNumber() >= top && block.blockNumber() <= bottom + 1)
                << After << ": line " << block.blockNumber() + 1 << " kept, the view shows " << top + 1 << " to "
                << bottom + 1;
        }
        EXPECT_GE(kept, bottom - top + 1) << After;
    };
    tab->SetCursor(10, 3);
    expectKeptInView("opened");
    QTest::keyClick(tab, Qt::Key_End, Qt::ControlModifier);
    expectKeptInView("Ctrl+End");
    for (int i = 0; i < 3; ++i) QTest::keyClick(tab, Qt::Key_PageUp);
    expectKeptInView("Page Up");
    tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum() / 2);
    expectKeptInView("scrolled");
    // Selects from the first line in view 30 lines down and removes them through the document
    // rather than by keys, so lines from below move into view without scrolling. The undo then
    // pushes them out again.
    QTextCursor lines30 = tab->cursorForPosition(QPoint(0, 0));
    lines30.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 30);
    lines30.removeSelectedText();
    expectKeptInView("lines deleted");
    tab->Undo();
    expectKeptInView("undone");
}

TEST_F(EditorTest, ClosingAModifiedEditorAsksAndSavesOrKeepsAsAnswered) {
    const std::string content = "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n";
    struct {
        int Answer;
        bool Closed;
        std::string OnDisk;
    } cases[] = {
        {IDYES, true, "X" + content},
        {IDNO, true, content},
        {IDCANCEL, false, content},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Answer);
        // Written anew for each case, since the answer Yes leaves the X on disk.
        std::string file = Write("Unit1.pas", content);
        EditorTab* tab = Open(file);
        ASSERT_NE(tab, nullptr);
        tab->SetCursor(1, 1);
        QTest::keyClicks(tab, "X");
        FAsked.clear();
        FAnswers = {each.Answer};
        // Emits what the tab bar sends when a tab's close button is clicked.
        emit FWindow->Tabs()->tabCloseRequested(FWindow->Tabs()->indexOf(tab));
        ASSERT_EQ(FAsked.size(), 1u);
        EXPECT_NE(FAsked[0].Text.find("Unit1.pas"), std::string::npos) << FAsked[0].Text;
        // The low four bits of message box flags hold the set of buttons; icon and default button
        // lie above them.
        EXPECT_EQ(FAsked[0].Flags & 0xF, MB_YESNOCANCEL);
        EXPECT_EQ(IDE.FindOpenModule(file) == nullptr, each.Closed);
        EXPECT_EQ(FWindow->TabOf(tab->Editor()) == nullptr, each.Closed);
        EXPECT_EQ(Read(file), each.OnDisk);
        // After Cancel the edit is still there and still unsaved: the X typed before the u of
        // "unit". Answering No then closes the tab and drops it.
        if (!each.Closed) {
            EXPECT_TRUE(tab->Editor()->GetModified());
            EXPECT_EQ(tab->Editor()->Text().substr(0, 2), "Xu");
            FAnswers = {IDNO};
            EXPECT_TRUE(FWindow->CloseTab(tab));
        }
    }
}

TEST_F(EditorTest, ExitAsksForEveryModifiedModuleAndCancelKeepsTheIDE) {
    std::string first = Write("First.pas", "unit First;\n"), second = Write("Second.pas", "unit Second;\n");
    for (const std::string& file : {first, second}) {
        EditorTab* tab = Open(file);
        tab->SetCursor(1, 1);
        QTest::keyClicks(tab, "{x}");
    }
    // The answers are used in order: First is saved on Yes, then Cancel at Second stops the exit.
    // The save already made is not taken back.
    FAnswers = {IDYES, IDCANCEL};
    EXPECT_FALSE(FWindow->close());
    EXPECT_TRUE(FWindow->isVisible());
    EXPECT_EQ(Read(first), "{x}unit First;\n");
    InterfacePtr<TModule> kept = IDE.FindOpenModule(second);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->SourceEditor().GetModified());
    // Lets go of the module before the window closes, so that the test itself doesn't hold it
    // open.
    kept.reset();

    FAnswers = {IDNO};
    EXPECT_TRUE(FWindow->close());
    EXPECT_EQ(Read(second), "unit Second;\n");
    // Two questions came from the first attempt and one from the second, because First was saved
    // and is no longer modified.
    EXPECT_EQ(FAsked.size(), 3u);
}

TEST_F(EditorTest, StatusBarAndTabShowCursorAndModifiedMarker) {
    EditorTab* tab = Open(Write("Unit1.pas", "unit Unit1;\n\ninterface\n"));
    tab->SetCursor(3, 4);
    // The tests call Idle before they read the tab's text or the status bar, as the window brings
    // these up to date there.
    FWindow->Idle();
    int index = FWindow->Tabs()->indexOf(tab);
    EXPECT_EQ(FWindow->Tabs()->tabText(index), "Unit1.pas");
    QTest::keyClicks(tab, "ab");
    EXPECT_EQ(tab->Editor()->GetTopView()->GetCursorPos().Col, 6);
    EXPECT_EQ(tab->Editor()->GetTopView()->GetCursorPos().Line, 3);
    FWindow->Idle();
    EXPECT_EQ(FWindow->Tabs()->tabText(index), "Unit1.pas *");
    EXPECT_TRUE(FWindow->statusBar()->findChildren<QLabel*>().size() >= 2);
    QStringList shown;
    // Collects the text of all labels, so the checks don't depend on their order in the status
    // bar.
    for (QLabel* label : FWindow->statusBar()->findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.contains("Line 3, Col 6")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("Modified")) << shown.join('|').toStdString();
    tab->Editor()->Module()->Save(false, true);
    FWindow->Idle();
    EXPECT_EQ(FWindow->Tabs()->tabText(index), "Unit1.pas");
}

}  // namespace
