#include "host/ui/EditorTab.h"

#include "host/model/SourceEditor.h"
#include "host/ui/KeyTranslation.h"
#include "host/ui/PascalHighlighter.h"
#include "platform/vcl/Application.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {
const QColor CurrentLineColour(0xff, 0xf8, 0xd8);

bool IsShownBreak(QChar C) { return C == QChar::ParagraphSeparator || C == QChar::LineSeparator; }

// Each character becomes one byte: U+00E9 turns into E9, while U+20AC does not fit and turns into
// '?'. A break becomes CR LF whatever it was before, so the result may differ from what is shown;
// TakeUserEdit checks for that.
std::string BufferText(const QString& Shown) {
    std::string result;
    result.reserve(size_t(Shown.size()));
    for (QChar c : Shown) {
        if (IsShownBreak(c))
            result += "\r\n";
        else
            result += c.unicode() < 256 ? char(c.unicode()) : '?';
    }
    return result;
}

// The length of a break of Text that starts at Pos: 2 for a CR LF, 1 for anything else.
int StepAt(const TEditText& Text, int Pos) {
    return Text.At(Pos) == '\r' && Pos + 1 < Text.Length() && Text.At(Pos + 1) == '\n' ? 2 : 1;
}

// The shown characters of Text from From to To, both on character boundaries.
int ShownLength(const TEditText& Text, int From, int To) {
    int count = 0;
    for (int pos = From; pos < To; pos += StepAt(Text, pos)) ++count;
    return count;
}
}  // namespace

// Leaves size and painting to the tab, which can reach the protected block geometry of
// QPlainTextEdit.
class EditorTab::LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(EditorTab* Tab) : QWidget(Tab), FTab(Tab) {}
    QSize sizeHint() const override { return QSize(FTab->LineNumberWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* Event) override { FTab->PaintLineNumbers(Event); }

private:
    EditorTab* FTab;
};

EditorTab::EditorTab(InterfacePtr<TSourceEditor> Editor, QWidget* Parent)
    : QPlainTextEdit(Parent), FEditor(std::move(Editor)) {
    auto* shown = new QTextDocument(this);
    shown->setDocumentLayout(new ColouredTextLayout(shown));
    setDocument(shown);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(fontMetrics().horizontalAdvance(' ') * 8);
    setPlainText(ShownText(FEditor->Text()));
    document()->setUndoRedoEnabled(false);
    moveCursor(QTextCursor::Start);
    FShownLoneBreaks = FEditor->EditText().LoneBreakCount();
    FHighlighter = new PascalHighlighter(document());
    connect(document(), &QTextDocument::contentsChange, this, &EditorTab::TakeUserEdit);
    connect(document(), &QTextDocument::contentsChanged, this, &EditorTab::ShowUnheldText);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &EditorTab::CursorChanged);

    FLineNumbers = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(LineNumberWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& Rect, int Dy) {
        // Beside a part of the text, the numbers change only with the count of lines (lines added at the
        // end repaint just themselves); a change of the lines' heights repaints the whole view.
        if (Dy)
            FLineNumbers->scroll(0, Dy);
        else if (Rect.height() >= viewport()->height() || blockCount() != FNumberedCount)
            FLineNumbers->update(0, Rect.y(), FLineNumbers->width(), Rect.height());
    });
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
    MarkCurrentLine();

    FObserver = FEditor->EditText().AddObserver([this](const TTextChange& Change) {
        if (!FFromUser) ShowBufferChange(Change);
        FShownLoneBreaks = FEditor->EditText().LoneBreakCount();
        emit BufferChanged();
    });
}

// The observer holds a pointer to this tab, and the shared buffer may live on after it.
EditorTab::~EditorTab() { FEditor->EditText().RemoveObserver(FObserver); }

// CR LF, a lone CR and a lone LF each become one separator: the five bytes of "a\r\nb\n" are shown
// as four characters.
QString EditorTab::ShownText(const std::string& BufferText) {
    QString shown;
    shown.reserve(qsizetype(BufferText.size()));
    for (size_t i = 0; i < BufferText.size(); ++i) {
        char c = BufferText[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < BufferText.size() && BufferText[i + 1] == '\n') ++i;
            shown += QChar::ParagraphSeparator;
        } else {
            shown += QChar(uchar(c));
        }
    }
    return shown;
}

int EditorTab::CursorLine() const { return textCursor().blockNumber() + 1; }
int EditorTab::CursorColumn() const { return textCursor().positionInBlock() + 1; }

void EditorTab::SetCursor(int Line, int Column) {
    PlaceCursor(Line, Column);
    centerCursor();
}

void EditorTab::PlaceCursor(int Line, int Column) {
    QTextBlock block = document()->findBlockByNumber(std::max(Line - 1, 0));
    if (!block.isValid()) block = document()->lastBlock();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::clamp(Column - 1, 0, block.length() - 1));
    setTextCursor(cursor);
}

bool EditorTab::Undo() {
    // A mark that ShowBufferChange overwrites during the call; still -1 afterwards, it means
    // nothing on screen changed and the cursor stays.
    FLastChangeEnd = -1;
    bool done = FEditor->Undo();
    if (FLastChangeEnd >= 0) MoveCursorTo(FLastChangeEnd);
    return done;
}

bool EditorTab::Redo() {
    FLastChangeEnd = -1;
    bool done = FEditor->Redo();
    if (FLastChangeEnd >= 0) MoveCursorTo(FLastChangeEnd);
    return done;
}

void EditorTab::MoveCursorTo(int ShownPos) {
    QTextCursor cursor = textCursor();
    // The character count includes the final separator, so the last valid position is one less.
    cursor.setPosition(std::min(ShownPos, document()->characterCount() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void EditorTab::keyPressEvent(QKeyEvent* Event) {
    if (Event->matches(QKeySequence::Undo)) {
        Undo();
        return;
    }
    if (Event->matches(QKeySequence::Redo)) {
        Redo();
        return;
    }
    if (IsAltCommand(*Event)) {
        // Left to the window, as a command nobody runs.
        Event->ignore();
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        BreakLineKeepingIndent();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void EditorTab::BreakLineKeepingIndent() {
    QTextCursor cursor = textCursor();
    QTextBlock line = document()->findBlock(cursor.selectionStart());
    QString before = line.text().left(cursor.selectionStart() - line.position());
    int indent = 0;
    while (indent < before.size() && (before[indent] == ' ' || before[indent] == '\t')) ++indent;
    // The document may tell the break and the indent as several changes.
    TUndoGroup step(FEditor->EditText());
    cursor.insertText(QString(QChar::ParagraphSeparator) + before.left(indent));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void EditorTab::contextMenuEvent(QContextMenuEvent* Event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(Event->pos()));
    // The document keeps no undo steps of its own; the buffer's stand in for them.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "edit-undo") {
            action->setEnabled(FEditor->EditText().CanUndo());
            // Drops the menu's own connection, so the action runs the buffer's undo alone.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &EditorTab::Undo);
        } else if (action->objectName() == "edit-redo") {
            action->setEnabled(FEditor->EditText().CanRedo());
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &EditorTab::Redo);
        }
    }
    menu->exec(Event->globalPos());
}

// --- Keeping the buffer and the document in step --------------------------------------

void EditorTab::ShowBufferChange(const TTextChange& Change) {
    const TEditText& text = FEditor->EditText();
    // The whole text replaced (a reload from disk, or its undo): the cursor keeps its line and column as
    // far as the new text has them, and the view its scroll, instead of going to the end.
    if (Change.Pos == 0 && Change.InsertedLength == text.Length()) {
        const int line = CursorLine(), column = CursorColumn();
        const int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
        ReplaceShown(0, document()->characterCount() - 1, ShownText(text.Text()));
        PlaceCursor(line, column);
        verticalScrollBar()->setValue(top);
        horizontalScrollBar()->setValue(left);
        return;
    }
    // Widened to whole line breaks: a CR before the change or an LF after it
    // may have paired with what was removed or pair with what came.
    int from = Change.Pos, newEnd = Change.Pos + Change.InsertedLength, oldEnd = Change.Pos + Change.RemovedLength;
    if (from > 0 && text.At(from - 1) == '\r') --from;
    if (newEnd < text.Length() && text.At(newEnd) == '\n') ++newEnd, ++oldEnd;
    int shownFrom, shownTo;
    if (FShownLoneBreaks == 0) {
        // The document still shows the text before the change.
        shownFrom = ShownPos(from);
        shownTo = ShownPos(oldEnd);
    } else {
        shownFrom = ShownLength(text, 0, from);
        shownTo = document()->characterCount() - 1 - ShownLength(text, newEnd, text.Length());
    }
    QString shown = ShownText(text.Substr(from, newEnd - from));
    ReplaceShown(shownFrom, shownTo, shown);
    FLastChangeEnd = shownFrom + int(shown.size());
}

void EditorTab::TakeUserEdit(int Position, int Removed, int Added) {
    if (FFromBuffer) return;
    const TEditText& text = FEditor->EditText();
    // The reported count can take in the document's final separator, where a cursor cannot go.
    Added = std::max(0, std::min(Added, document()->characterCount() - 1 - Position));
    // The buffer still holds the text before the edit, and what lies before Position is the same
    // on both sides, so the start can be worked out from the changed document.
    int start = BufferOffset(Position);
    int end = BufferEnd(start, Removed);
    QTextCursor typed(document());
    typed.setPosition(Position);
    typed.setPosition(Position + Added, QTextCursor::KeepAnchor);
    QString shown = typed.selectedText();
    std::string bytes = BufferText(shown);
    // The document may report more than changed; only what differs becomes the edit.
    int front = 0, back = 0, removedLength = end - start, insertedLength = int(bytes.size());
    while (front < removedLength && front < insertedLength && text.At(start + front) == bytes[size_t(front)]) ++front;
    // The back match stops where the front match ended. When "aa" becomes "aaa", front is 2 and
    // back stays 0, so one byte is inserted; counting bytes twice would make the lengths negative.
    while (back < removedLength - front && back < insertedLength - front &&
           text.At(end - 1 - back) == bytes[size_t(insertedLength - 1 - back)])
        ++back;
    std::string old = text.Substr(start, removedLength);
    FFromUser = true;
    try {
        FEditor->Replace(start + front, removedLength - front - back,
                         bytes.substr(size_t(front), size_t(insertedLength - front - back)));
    } catch (...) {
        // The edit did not go through, so the old text takes the place of the typed bytes and the
        // comparison below has it shown again. FFromUser is cleared before the handler runs, so
        // that buffer changes made meanwhile are shown.
        bytes = old;
        FFromUser = false;
        Application->HandleException();
    }
    FFromUser = false;
    // Differs when a character was replaced by '?' or the edit failed. The range is noted for
    // ShowUnheldText, as the document is still in the middle of its change.
    if (QString held = ShownText(bytes); held != shown) {
        FUnheldFrom = Position;
        FUnheldTo = Position + Added;
        FUnheldText = held;
    }
}

void EditorTab::ShowUnheldText() {
    if (FUnheldFrom < 0) return;
    int from = FUnheldFrom, to = FUnheldTo;
    // Cleared before the replacement, which emits contentsChanged and so enters this method again.
    FUnheldFrom = FUnheldTo = -1;
    ReplaceShown(from, to, FUnheldText);
}

void EditorTab::ReplaceShown(int From, int To, const QString& Text) {
    if (From == To && Text.isEmpty()) return;
    // insertText reports its change while this is set, so TakeUserEdit does not write it back to
    // the buffer.
    FFromBuffer = true;
    QTextCursor cursor(document());
    cursor.setPosition(From);
    cursor.setPosition(To, QTextCursor::KeepAnchor);
    cursor.insertText(Text);
    FFromBuffer = false;
}

int EditorTab::BufferOffset(int ShownPos) const {
    // With CR LF breaks alone, each line before adds one character.
    if (FShownLoneBreaks == 0) return ShownPos + document()->findBlock(ShownPos).blockNumber();
    return BufferEnd(0, ShownPos);
}

int EditorTab::ShownPos(int BufferOffset) const {
    // The last line that starts at or before the offset; each line before it holds one CR LF.
    int low = 0, high = document()->blockCount() - 1;
    // A binary search, valid just for text without lone breaks. The middle is rounded up, or low 0
    // and high 1 would repeat forever. Offset 5 in "ab\r\ncd" finds block 1, which starts at 3 + 1
    // = 4, and gives position 4.
    while (low < high) {
        int middle = (low + high + 1) / 2;
        if (document()->findBlockByNumber(middle).position() + middle <= BufferOffset)
            low = middle;
        else
            high = middle - 1;
    }
    return BufferOffset - low;
}

// Walks Count shown characters on from Start, taking a CR LF as one step, and stops at the end of
// the text if that comes first.
int EditorTab::BufferEnd(int Start, int Count) const {
    const TEditText& text = FEditor->EditText();
    int pos = Start;
    for (int shown = 0; shown < Count && pos < text.Length(); ++shown) pos += StepAt(text, pos);
    return pos;
}

// --- The cursor, its line and the line numbers ------------------------------------------

void EditorTab::CursorChanged() {
    MarkCurrentLine();
    int line = CursorLine(), column = CursorColumn();
    if (InterfacePtr<IOTAEditView> view = FEditor->GetTopView()) view->SetCursorPos(TOTAEditPos{column, line});
    emit CursorMoved(line, column);
}

void EditorTab::MarkCurrentLine() {
    // The cursor's line is marked and its number bold: both change only when it goes to another line. What
    // typing changes on screen they follow as the text's own repaint asks.
    const QTextCursor cursor = textCursor();
    if (int current = cursor.blockNumber(); current != FNumberedLine || FMarkedLine.block() != cursor.block()) {
        FNumberedLine = current;
        FLineNumbers->update();
        if (!FMarkedLine.isNull()) viewport()->update(ShownRect(FMarkedLine.block()).toAlignedRect());
        FMarkedLine = cursor;
        viewport()->update(ShownRect(FMarkedLine.block()).toAlignedRect());
    }
}

QRectF EditorTab::ShownRect(const QTextBlock& Block) const {
    QTextBlock block = firstVisibleBlock();
    if (!Block.isValid() || Block.blockNumber() < block.blockNumber()) return {};
    // Down from the first line in view, as the text is painted: the toolkit's own geometry counts from the
    // top line to the block wherever it is.
    QPointF offset = contentOffset();
    for (const int bottom = viewport()->height(); block.isValid() && offset.y() <= bottom; block = block.next()) {
        QRectF shown = blockBoundingRect(block).translated(offset);
        if (block == Block) return QRectF(0, shown.top(), viewport()->width(), shown.height());
        offset.ry() += shown.height();
    }
    return {};
}

void EditorTab::paintEvent(QPaintEvent* Event) {
    KeepLinesInView();
    PaintCurrentLine(Event->rect());
    QPlainTextEdit::paintEvent(Event);
}

void EditorTab::KeepLinesInView() {
    // The toolkit shapes a line's text anew for each layout, cursor move and paint unless its layout keeps the
    // glyphs: a keystroke repaints the lines beside its own too, and would shape all three. The lines in view
    // keep them, and let them go when they leave it.
    const QTextBlock first = firstVisibleBlock();
    if (!FKeptFirst.isNull() && FKeptFirst.block() == first && FKeptCount == blockCount() &&
        FKeptHeight == viewport()->height())
        return;
    QTextBlock last = first;
    qreal top = contentOffset().y();
    for (QTextBlock block = first; block.isValid() && top <= viewport()->height(); block = block.next()) {
        last = block;
        top += blockBoundingRect(block).height();
    }
    const int firstNumber = first.blockNumber(), lastNumber = last.blockNumber();
    if (!FKeptFirst.isNull()) {
        for (QTextBlock block = FKeptFirst.block(), end = FKeptLast.block(); block.isValid(); block = block.next()) {
            if (const int number = block.blockNumber(); number < firstNumber || number > lastNumber)
                ForgetGlyphs(block);
            if (block == end) break;
        }
    }
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last) break;
    }
    FKeptFirst = QTextCursor(first);
    FKeptLast = QTextCursor(last);
    FKeptCount = blockCount();
    FKeptHeight = viewport()->height();
}

void EditorTab::ForgetGlyphs(const QTextBlock& Block) {
    QTextLayout* layout = Block.layout();
    if (!layout->cacheEnabled()) return;
    layout->setCacheEnabled(false);
    // A layout that keeps nothing lets its glyphs go once it is laid out or drawn. One whose lines were taken
    // away is laid out; another is drawn with none of its lines in the clip, which paints nothing.
    if (layout->lineCount() == 0) {
        blockBoundingRect(Block);
        return;
    }
    static QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&nowhere);
    layout->draw(&painter, QPointF(0, 2), {}, QRectF(0, 0, 1, 1));
}

void EditorTab::PaintCurrentLine(const QRect& Area) {
    // Painted beneath the text rather than given to the text as a selection: the toolkit would draw the
    // line three times over, clipped to paths.
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QRectF shown = ShownRect(block);
    if (shown.isEmpty() || !shown.intersects(Area)) return;
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    if (!line.isValid()) return;
    // As far as the toolkit paints a full-width selection: from the line's start to the text's width or the
    // view's, short of the document's margin on the right but for a cursor's width.
    const QPointF offset = contentOffset();
    const qreal width = std::max(qreal(viewport()->width()), document()->documentLayout()->documentSize().width());
    QRect clip = Area;
    clip.setRight(std::min(clip.right(), int(offset.x() + width - document()->documentMargin() + cursorWidth())));
    const qreal left = offset.x() + line.x();
    QRectF mark(left, shown.top() + line.y(), clip.right() + 1 - left, line.height());
    mark &= QRectF(clip);
    if (mark.isEmpty()) return;
    QPainter painter(viewport());
    painter.fillRect(mark, CurrentLineColour);
}

int EditorTab::LineNumberWidth() const {
    int digits = QString::number(std::max(1, blockCount())).size();
    // Room for three digits at least, plus two for spacing: 99 lines take 5 digit widths, 1200
    // take 6. The width thus stays the same up to 999 lines.
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (std::max(digits, 3) + 2);
}

void EditorTab::resizeEvent(QResizeEvent* Event) {
    QPlainTextEdit::resizeEvent(Event);
    QRect area = contentsRect();
    // Lies over the left viewport margin, which is set to the same width, so it covers no text.
    FLineNumbers->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void EditorTab::PaintLineNumbers(QPaintEvent* Event) {
    FNumberedCount = blockCount();
    QPainter painter(FLineNumbers);
    painter.fillRect(Event->rect(), palette().color(QPalette::Window));
    int current = textCursor().blockNumber();
    int right = FLineNumbers->width() - fontMetrics().horizontalAdvance(QLatin1Char('9'));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    for (; block.isValid() && top <= Event->rect().bottom(); block = block.next()) {
        int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= Event->rect().top()) {
            QFont numberFont = font();
            numberFont.setBold(block.blockNumber() == current);
            painter.setFont(numberFont);
            painter.setPen(block.blockNumber() == current ? palette().color(QPalette::Text)
                                                          : palette().color(QPalette::PlaceholderText));
            painter.drawText(0, top, right, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        top += height;
    }
}
