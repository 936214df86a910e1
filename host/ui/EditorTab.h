#pragma once
// A source editor in a tab, over a module's edit buffer.
//
// The buffer is the text; the widget shows it. Whatever the user does to the
// widget's text (typing, pasting, cutting, deleting) becomes one edit of the
// buffer, so an expert's reader sees exactly what is shown, and whatever
// changes the buffer (an expert's writer, undo, redo) is shown at once. Undo
// and redo are the buffer's, so they cover the user's and the expert's edits
// alike. The buffer's bytes are shown one character each (Latin-1), so every
// byte survives the round trip; each line break of the buffer (CR LF, a lone
// CR, a lone LF) is one line break on screen.

#include "ide/ToolsAPI.h"

#include <QPlainTextEdit>

#include <string>

class TSourceEditor;

class EditorTab : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditorTab(InterfacePtr<TSourceEditor> Editor, QWidget* Parent = nullptr);
    ~EditorTab() override;

    TSourceEditor* Editor() const { return FEditor.get(); }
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

private:
    void ShowBufferText();
    void TakeUserEdit();
    void CursorChanged();
    int BufferOffset(int ShownPos) const;
    void MoveCursorTo(int ShownPos);

    InterfacePtr<TSourceEditor> FEditor;
    int FObserver = 0;
    // The text as the widget shows it and as the buffer holds it, when last in step.
    QString FShown;
    std::string FBuffer;
    bool FFromUser = false;
    bool FFromBuffer = false;
    // Where the last change from the buffer ended on screen; undo puts the cursor there.
    int FLastChangeEnd = -1;
};
