#pragma once
// A source editor in a tab, over a module's edit buffer: Pascal colouring,
// line numbers, the cursor's line marked, a monospace font.
//
// The buffer is the text; the widget shows it. Whatever the user does to the
// widget's text (typing, pasting, cutting, deleting) becomes one edit of the
// buffer, so an expert's reader sees exactly what is shown, and whatever
// changes the buffer (an expert's writer, undo, redo) is shown at once. Undo
// and redo are the buffer's, so they cover the user's and the expert's edits
// alike. The buffer's bytes are shown one character each (Latin-1), so every
// byte survives the round trip; each line break of the buffer (CR LF, a lone
// CR, a lone LF) is one line break on screen.
//
// Both ways only the changed part is carried over, at the positions the
// document and the buffer report, so a keystroke costs the same in a file of
// any size.
//
// Enter keeps the line's indent, as written; an Alt chord that no menu took
// types nothing.

#include "ide/ToolsAPI.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <string>

class PascalHighlighter;
class TSourceEditor;
struct TTextChange;

class EditorTab : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditorTab(InterfacePtr<TSourceEditor> Editor, QWidget* Parent = nullptr);
    ~EditorTab() override;

    TSourceEditor* Editor() const { return FEditor.get(); }
    PascalHighlighter* Highlighter() const { return FHighlighter; }
    QWidget* LineNumbers() const { return FLineNumbers; }
    // 1-based, as the status bar shows them.
    int CursorLine() const;
    int CursorColumn() const;
    void SetCursor(int Line, int Column);

    bool Undo();
    bool Redo();

    // The buffer's text with its line breaks made single characters.
    static QString ShownText(const std::string& BufferText);

signals:
    void CursorMoved(int Line, int Column);
    // The buffer's text changed, from here or from anywhere else.
    void BufferChanged();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    class LineNumberArea;

    // Enter: a line break and the indent of the line it breaks, one undo step.
    void BreakLineKeepingIndent();
    void ShowBufferChange(const TTextChange& Change);
    void TakeUserEdit(int Position, int Removed, int Added);
    void ShowUnheldText();
    void CursorChanged();
    // Where a shown position lies in the buffer, and the reverse; the text
    // before the position must be in step.
    int BufferOffset(int ShownPos) const;
    int ShownPos(int BufferOffset) const;
    // The end of Count shown characters from the buffer offset Start.
    int BufferEnd(int Start, int Count) const;
    void ReplaceShown(int From, int To, const QString& Text);
    void MoveCursorTo(int ShownPos);
    // At the line and column, or as near as the text allows; the view scrolls only as far as it must.
    void PlaceCursor(int Line, int Column);
    void MarkCurrentLine();
    // Where the block lies in the text area, or an empty rectangle when it is out of view.
    QRectF ShownRect(const QTextBlock& Block) const;
    void PaintCurrentLine(const QRect& Area);
    void KeepLinesInView();
    void ForgetGlyphs(const QTextBlock& Block);
    int LineNumberWidth() const;
    void PaintLineNumbers(QPaintEvent* Event);

    InterfacePtr<TSourceEditor> FEditor;
    int FObserver = 0;
    PascalHighlighter* FHighlighter = nullptr;
    QWidget* FLineNumbers = nullptr;
    // The buffer's lone line breaks when last in step: with none, positions
    // convert through the line numbers alone.
    int FShownLoneBreaks = 0;
    bool FFromUser = false;
    bool FFromBuffer = false;
    // What the user typed that the buffer holds otherwise (a line separator,
    // a character beyond Latin-1): shown as the buffer holds it once the
    // document's change is over.
    int FUnheldFrom = -1, FUnheldTo = -1;
    QString FUnheldText;
    // Where the last change from the buffer ended on screen; undo puts the cursor there.
    int FLastChangeEnd = -1;
    // The line whose number was last painted as the cursor's, and the count of lines then.
    int FNumberedLine = -1, FNumberedCount = 0;
    // On the line marked as the cursor's; a cursor, as it follows the edits.
    QTextCursor FMarkedLine;
    // On the first and the last line whose layouts keep their glyphs, the lines in view at the last paint,
    // and the count of lines and the view's height then.
    QTextCursor FKeptFirst, FKeptLast;
    int FKeptCount = -1, FKeptHeight = -1;
};
