/*
 * Lays out three rows of a search bar in one grid and runs find, replace and go-to-line on
 * whichever editor FCurrentTab names at that moment; the bar keeps no editor between commands.
 * Buttons and the Return key lead to the same command methods, and Open decides which rows are
 * visible. Replacing builds on finding: ReplaceNext changes the selection only if SelectedMatch
 * confirms it, then hands over to FindNext. The searches share Flags, and their outcome goes to
 * FStatus, which Open clears.
 */
#include "host/ui/SearchBar.h"

#include "host/model/SourceEditor.h"
#include "host/ui/EditorTab.h"
#include "host/ui/KeyTranslation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

namespace {
QPushButton* Button(const QString& Caption) {
    auto* button = new QPushButton(Caption);
    button->setAutoDefault(false);
    return button;
}
}  // namespace

SearchBar::SearchBar(TabFunc CurrentTab, QWidget* Parent) : QWidget(Parent), FCurrentTab(std::move(CurrentTab)) {
    // One grid for the rows, so that the edits of Find and Replace line up.
    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(4);
    rows->setColumnStretch(1, 1);
    // Widget i of a row goes into column i, so the edit has to come second in each list to land in
    // the stretching column 1.
    auto addRow = [rows](int Row, const std::vector<QWidget*>& Widgets) {
        for (int i = 0; i < int(Widgets.size()); ++i) rows->addWidget(Widgets[size_t(i)], Row, i);
    };

    auto* findLabel = new QLabel(tr("F&ind:"));
    FFindEdit = new QLineEdit;
    findLabel->setBuddy(FFindEdit);
    FMatchCase = new QCheckBox(tr("Match &case"));
    FWholeWords = new QCheckBox(tr("&Whole words"));
    QPushButton* findNext = Button(tr("Find &Next"));
    FFindRow = {findLabel, FFindEdit, FMatchCase, FWholeWords, findNext};
    addRow(0, FFindRow);
    connect(findNext, &QPushButton::clicked, this, &SearchBar::FindNext);
    connect(FFindEdit, &QLineEdit::returnPressed, this, &SearchBar::FindNext);

    auto* replaceLabel = new QLabel(tr("Replace wit&h:"));
    FReplaceEdit = new QLineEdit;
    replaceLabel->setBuddy(FReplaceEdit);
    QPushButton* replace = Button(tr("&Replace"));
    QPushButton* replaceAll = Button(tr("Replace &All"));
    FReplaceRow = {replaceLabel, FReplaceEdit, replace, replaceAll};
    addRow(1, FReplaceRow);
    connect(replace, &QPushButton::clicked, this, &SearchBar::ReplaceNext);
    connect(replaceAll, &QPushButton::clicked, this, &SearchBar::ReplaceAll);
    connect(FReplaceEdit, &QLineEdit::returnPressed, this, &SearchBar::ReplaceNext);

    auto* lineLabel = new QLabel(tr("&Line number:"));
    auto* lineBox = new QWidget;
    auto* lineParts = new QHBoxLayout(lineBox);
    lineParts->setContentsMargins(0, 0, 0, 0);
    FLineEdit = new QLineEdit;
    // Nine digits at most, so the text always fits an int. With a validator set, Return on an
    // empty field or on 0 emits no returnPressed, but the Go button still reaches GoToLine, which
    // therefore checks the number itself.
    FLineEdit->setValidator(new QIntValidator(1, 999999999, FLineEdit));
    FLineEdit->setMaximumWidth(FLineEdit->fontMetrics().horizontalAdvance("9999999999"));
    lineLabel->setBuddy(FLineEdit);
    QPushButton* go = Button(tr("&Go"));
    lineParts->addWidget(FLineEdit);
    lineParts->addWidget(go);
    lineParts->addStretch(1);
    FLineRow = {lineLabel, lineBox};
    rows->addWidget(lineLabel, 2, 0);
    // Spans columns 1 to 4, the rest of the five columns that the Find row fills, so the narrow
    // number field does not determine the width of the shared edit column.
    rows->addWidget(lineBox, 2, 1, 1, 4);
    connect(go, &QPushButton::clicked, this, &SearchBar::GoToLine);
    connect(FLineEdit, &QLineEdit::returnPressed, this, &SearchBar::GoToLine);

    FStatus = new QLabel;
    // Room for a long message is reserved up front, so the edits do not shrink when a status text
    // appears.
    FStatus->setMinimumWidth(FStatus->fontMetrics().horizontalAdvance("Replaced 99999 occurrences"));
    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tr("Close (Esc)"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &SearchBar::Close);

    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addLayout(rows, 1);
    bar->addWidget(FStatus, 0, Qt::AlignTop);
    bar->addWidget(close, 0, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A key press goes to the focused edit before the bar, so the Alt chords have to be caught by
    // a filter on the edits themselves.
    for (QLineEdit* edit : {FFindEdit, FReplaceEdit, FLineEdit}) edit->installEventFilter(this);
    hide();
}

void SearchBar::ShowFind() { Open(TMode::Find); }
void SearchBar::ShowReplace() { Open(TMode::Replace); }
void SearchBar::ShowGoToLine() { Open(TMode::GoToLine); }

// Without an editor the bar stays as it was, shown or hidden. Replace mode shows the Find row too,
// since its search text and options come from there.
void SearchBar::Open(TMode Mode) {
    EditorTab* tab = FCurrentTab();
    if (!tab) return;
    auto showRow = [](const std::vector<QWidget*>& Row, bool Visible) {
        for (QWidget* widget : Row) widget->setVisible(Visible);
    };
    showRow(FFindRow, Mode != TMode::GoToLine);
    showRow(FReplaceRow, Mode == TMode::Replace);
    showRow(FLineRow, Mode == TMode::GoToLine);
    FStatus->clear();
    QLineEdit* edit = FFindEdit;
    if (Mode == TMode::GoToLine) {
        edit = FLineEdit;
        edit->setText(QString::number(tab->CursorLine()));
        edit->setPlaceholderText(tr("1 to %1").arg(tab->blockCount()));
    } else if (QString selected = tab->textCursor().selectedText();
               !selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
        // selectedText gives line breaks as paragraph separators, so a selection across lines
        // fails the test above and the previous search text stays.
        edit->setText(selected);
    }
    show();
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

void SearchBar::Close() {
    hide();
    if (EditorTab* tab = FCurrentTab()) tab->setFocus(Qt::OtherFocusReason);
}

void SearchBar::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Close();
        return;
    }
    QWidget::keyPressEvent(Event);
}

bool SearchBar::eventFilter(QObject* Watched, QEvent* Event) {
    // As in the editor: an Alt chord that no menu took types nothing.
    if (Event->type() == QEvent::KeyPress && IsAltCommand(*static_cast<QKeyEvent*>(Event))) return true;
    return QWidget::eventFilter(Watched, Event);
}

// FindBackward is not among the flags, so searches run forward.
QTextDocument::FindFlags SearchBar::Flags() const {
    QTextDocument::FindFlags flags;
    if (FMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (FWholeWords->isChecked()) flags |= QTextDocument::FindWholeWords;
    return flags;
}

bool SearchBar::FindNext() {
    EditorTab* tab = FCurrentTab();
    const QString text = FFindEdit->text();
    if (!tab) return false;
    if (text.isEmpty()) {
        ShowFind();
        return false;
    }
    QTextDocument* document = tab->document();
    // Given a cursor with a selection, a forward find starts at the selection's end, so repeated
    // calls move on from the match selected last.
    QTextCursor found = document->find(text, tab->textCursor(), Flags());
    bool wrapped = found.isNull();
    // The second search covers the whole text, not just the part before the cursor. A sole match
    // that is already selected is found again and reported as "From the top".
    if (wrapped) found = document->find(text, 0, Flags());
    if (found.isNull()) {
        // F3 with the bar closed would otherwise say nothing.
        if (!isVisible()) ShowFind();
        // Set after ShowFind, because Open clears the status.
        FStatus->setText(tr("Not found"));
        return false;
    }
    FStatus->setText(wrapped ? tr("From the top") : QString());
    tab->setTextCursor(found);
    tab->ensureCursorVisible();
    return true;
}

// Searches again from the start of the selection and accepts the result only if both ends agree.
// Looking for "cat" with 10 to 13 selected over that word gives the match; with 10 to 15 selected
// the find still ends at 13, so the result is a null cursor. The options count as well: a
// selection in the wrong case is no match while Match case is checked.
QTextCursor SearchBar::SelectedMatch(EditorTab* Tab) const {
    QTextCursor selection = Tab->textCursor();
    if (!selection.hasSelection() || FFindEdit->text().isEmpty()) return {};
    QTextCursor found = Tab->document()->find(FFindEdit->text(), selection.selectionStart(), Flags());
    if (found.isNull() || found.selectionStart() != selection.selectionStart() ||
        found.selectionEnd() != selection.selectionEnd())
        return {};
    return found;
}

// With no match selected, the first call only finds one; the next call replaces it. The result is
// that of FindNext, so false can follow a replacement that was made.
bool SearchBar::ReplaceNext() {
    EditorTab* tab = FCurrentTab();
    if (!tab) return false;
    if (QTextCursor match = SelectedMatch(tab); !match.isNull()) {
        // The document may tell a replaced selection as a removal and an insertion.
        TUndoGroup step(tab->Editor()->EditText());
        match.insertText(FReplaceEdit->text());
        // After insertText the cursor stands behind the new text with nothing selected, so
        // FindNext does not search inside the replacement.
        tab->setTextCursor(match);
    }
    return FindNext();
}

// Starts at the top wherever the cursor is, and does not wrap.
int SearchBar::ReplaceAll() {
    EditorTab* tab = FCurrentTab();
    const QString text = FFindEdit->text();
    if (!tab || text.isEmpty()) return 0;
    QTextDocument* document = tab->document();
    int count = 0;
    QTextCursor last;
    {
        TUndoGroup step(tab->Editor()->EditText());
        // Each search starts behind the last replacement, so a replacement that holds the text is not replaced again.
        for (QTextCursor found = document->find(text, 0, Flags()); !found.isNull();
             found = document->find(text, found, Flags())) {
            // Leaves the cursor behind the inserted text, where the next find begins. Replacing
            // "a" by "aa" in "a a" changes 0 to 1, goes on from 2, finds the second at 3 and ends
            // with a count of 2.
            found.insertText(FReplaceEdit->text());
            last = found;
            ++count;
        }
    }
    // With no replacement made, last is still a null cursor and must not be given to the editor.
    if (count > 0) {
        tab->setTextCursor(last);
        tab->ensureCursorVisible();
    }
    FStatus->setText(count == 0   ? tr("Not found")
                     : count == 1 ? tr("Replaced 1 occurrence")
                                  : tr("Replaced %1 occurrences").arg(count));
    return count;
}

bool SearchBar::GoToLine() {
    EditorTab* tab = FCurrentTab();
    if (!tab) return false;
    bool number = false;
    int line = FLineEdit->text().toInt(&number);
    // Text that is no number, such as an empty field, leaves number false. The upper bound is read
    // from the document now, as it may have changed since the bar opened.
    if (!number || line < 1 || line > tab->blockCount()) {
        FStatus->setText(tr("Lines go from 1 to %1").arg(tab->blockCount()));
        return false;
    }
    tab->SetCursor(line, 1);
    Close();
    return true;
}
