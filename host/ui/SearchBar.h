#pragma once
// Search | Find, Find Next, Replace and Go to Line Number: a bar under the
// editors, part of the window, that acts in the editor the user is in.
//
// Find looks forward from the cursor and wraps at the end of the text; a match
// is selected in the editor. Replacements are the editor's own edits, so they
// reach the buffer as typing does; Replace All is one undo step of the buffer.
// Escape closes the bar and gives the editor the focus. The bar's own Alt
// letters are none of the menu bar's.

#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <vector>

class EditorTab;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SearchBar : public QWidget {
    Q_OBJECT
public:
    using TabFunc = std::function<EditorTab*()>;

    // CurrentTab gives the editor the user is in, or none.
    explicit SearchBar(TabFunc CurrentTab, QWidget* Parent = nullptr);

    // Each opens the bar with its edit focused and selected; Find and Replace
    // take a selection within one line as the text to find.
    void ShowFind();
    void ShowReplace();
    void ShowGoToLine();
    // False, and said in the bar (opened for it), when there is no match; with nothing to find, Find opens.
    bool FindNext();
    // A selected match is replaced, then the next one found.
    bool ReplaceNext();
    // The number of matches replaced.
    int ReplaceAll();
    // Closes the bar on the line; false, and said, for a number that is no line.
    bool GoToLine();

    QLineEdit* FindEdit() const { return FFindEdit; }
    QLineEdit* ReplaceEdit() const { return FReplaceEdit; }
    QLineEdit* LineEdit() const { return FLineEdit; }
    QCheckBox* MatchCase() const { return FMatchCase; }
    QCheckBox* WholeWords() const { return FWholeWords; }
    // What the last command found or did not find.
    QLabel* Status() const { return FStatus; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    enum class TMode { Find, Replace, GoToLine };

    void Open(TMode Mode);
    void Close();
    QTextDocument::FindFlags Flags() const;
    // The match that is the editor's selection, or a null cursor.
    QTextCursor SelectedMatch(EditorTab* Tab) const;

    TabFunc FCurrentTab;
    // The parts of each row, shown and hidden together.
    std::vector<QWidget*> FFindRow, FReplaceRow, FLineRow;
    QLineEdit* FFindEdit = nullptr;
    QLineEdit* FReplaceEdit = nullptr;
    QLineEdit* FLineEdit = nullptr;
    QCheckBox* FMatchCase = nullptr;
    QCheckBox* FWholeWords = nullptr;
    QLabel* FStatus = nullptr;
};
