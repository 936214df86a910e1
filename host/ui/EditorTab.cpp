#include "host/ui/EditorTab.h"

#include "host/model/SourceEditor.h"
#include "platform/vcl/Application.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QTextBlock>

namespace {
// The span in which two texts differ: Old's [Start, OldEnd) became New's [Start, NewEnd).
struct TSpan {
    qsizetype Start = 0, OldEnd = 0, NewEnd = 0;
    bool Empty() const { return Start == OldEnd && Start == NewEnd; }
};

TSpan Difference(const QString& Old, const QString& New) {
    qsizetype common = std::min(Old.size(), New.size());
    qsizetype start = 0;
    while (start < common && Old[start] == New[start]) ++start;
    qsizetype tail = 0;
    while (tail < common - start && Old[Old.size() - 1 - tail] == New[New.size() - 1 - tail]) ++tail;
    return {start, Old.size() - tail, New.size() - tail};
}

bool IsShownBreak(QChar C) { return C == QChar::ParagraphSeparator || C == QChar::LineSeparator; }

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
}  // namespace

EditorTab::EditorTab(InterfacePtr<TSourceEditor> Editor, QWidget* Parent)
    : QPlainTextEdit(Parent), FEditor(std::move(Editor)) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(fontMetrics().horizontalAdvance(' ') * 8);
    FBuffer = FEditor->Text();
    setPlainText(ShownText(FBuffer));
    document()->setUndoRedoEnabled(false);
    moveCursor(QTextCursor::Start);
    FShown = document()->toRawText();
    connect(document(), &QTextDocument::contentsChanged, this, &EditorTab::TakeUserEdit);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &EditorTab::CursorChanged);
    FObserver = FEditor->EditText().AddObserver([this](const TTextChange&) {
        if (FFromUser)
            FBuffer = FEditor->Text();
        else
            ShowBufferText();
        emit BufferChanged();
    });
}

EditorTab::~EditorTab() { FEditor->EditText().RemoveObserver(FObserver); }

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
    QTextBlock block = document()->findBlockByNumber(std::max(Line - 1, 0));
    if (!block.isValid()) block = document()->lastBlock();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::clamp(Column - 1, 0, block.length() - 1));
    setTextCursor(cursor);
    centerCursor();
}

bool EditorTab::Undo() {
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
    QPlainTextEdit::keyPressEvent(Event);
}

void EditorTab::contextMenuEvent(QContextMenuEvent* Event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(Event->pos()));
    // The document keeps no undo steps of its own; the buffer's stand in for them.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "edit-undo") {
            action->setEnabled(FEditor->EditText().CanUndo());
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

void EditorTab::ShowBufferText() {
    FBuffer = FEditor->Text();
    QString shown = ShownText(FBuffer);
    TSpan span = Difference(FShown, shown);
    FShown = shown;
    if (span.Empty()) return;
    FFromBuffer = true;
    QTextCursor cursor(document());
    cursor.setPosition(int(span.Start));
    cursor.setPosition(int(span.OldEnd), QTextCursor::KeepAnchor);
    cursor.insertText(shown.mid(span.Start, span.NewEnd - span.Start));
    FFromBuffer = false;
    FLastChangeEnd = int(span.NewEnd);
}

void EditorTab::TakeUserEdit() {
    if (FFromBuffer) return;
    QString now = document()->toRawText();
    TSpan span = Difference(FShown, now);
    if (span.Empty()) return;
    int start = BufferOffset(int(span.Start));
    int end = BufferOffset(int(span.OldEnd));
    FFromUser = true;
    try {
        FEditor->Replace(start, end - start, BufferText(now.mid(span.Start, span.NewEnd - span.Start)));
    } catch (...) {
        FFromUser = false;
        Application->HandleException();
    }
    FFromUser = false;
    // What the buffer cannot hold as typed (a line separator, a character
    // beyond Latin-1) is shown as the buffer holds it.
    FShown = now;
    ShowBufferText();
}

int EditorTab::BufferOffset(int ShownPos) const {
    size_t offset = 0;
    for (int shown = 0; shown < ShownPos && offset < FBuffer.size(); ++shown) {
        if (FBuffer[offset] == '\r' && offset + 1 < FBuffer.size() && FBuffer[offset + 1] == '\n') ++offset;
        ++offset;
    }
    return int(offset);
}

void EditorTab::CursorChanged() {
    int line = CursorLine(), column = CursorColumn();
    if (InterfacePtr<IOTAEditView> view = FEditor->GetTopView()) view->SetCursorPos(TOTAEditPos{column, line});
    emit CursorMoved(line, column);
}
