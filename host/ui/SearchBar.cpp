#include "host/ui/SearchBar.h"

#include "host/model/SourceEditor.h"
#include "host/ui/EditorTab.h"
#include "host/ui/KeyTranslation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QHBoxLayout* RowLayout(QWidget* Row) {
    auto* layout = new QHBoxLayout(Row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QPushButton* Button(const QString& Caption, QHBoxLayout* Row) {
    auto* button = new QPushButton(Caption);
    button->setAutoDefault(false);
    Row->addWidget(button);
    return button;
}
}  // namespace

SearchBar::SearchBar(TabFunc CurrentTab, QWidget* Parent) : QWidget(Parent), FCurrentTab(std::move(CurrentTab)) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);

    FFindRow = new QWidget;
    QHBoxLayout* find = RowLayout(FFindRow);
    auto* findLabel = new QLabel(tr("F&ind:"));
    FFindEdit = new QLineEdit;
    findLabel->setBuddy(FFindEdit);
    FMatchCase = new QCheckBox(tr("Match &case"));
    FWholeWords = new QCheckBox(tr("&Whole words"));
    find->addWidget(findLabel);
    find->addWidget(FFindEdit, 1);
    find->addWidget(FMatchCase);
    find->addWidget(FWholeWords);
    connect(Button(tr("Find &Next"), find), &QPushButton::clicked, this, &SearchBar::FindNext);
    connect(FFindEdit, &QLineEdit::returnPressed, this, &SearchBar::FindNext);

    FReplaceRow = new QWidget;
    QHBoxLayout* replace = RowLayout(FReplaceRow);
    auto* replaceLabel = new QLabel(tr("Replace wit&h:"));
    FReplaceEdit = new QLineEdit;
    replaceLabel->setBuddy(FReplaceEdit);
    replace->addWidget(replaceLabel);
    replace->addWidget(FReplaceEdit, 1);
    connect(Button(tr("&Replace"), replace), &QPushButton::clicked, this, &SearchBar::ReplaceNext);
    connect(Button(tr("Replace &All"), replace), &QPushButton::clicked, this, &SearchBar::ReplaceAll);
    connect(FReplaceEdit, &QLineEdit::returnPressed, this, &SearchBar::ReplaceNext);

    FLineRow = new QWidget;
    QHBoxLayout* line = RowLayout(FLineRow);
    auto* lineLabel = new QLabel(tr("&Line number:"));
    FLineEdit = new QLineEdit;
    FLineEdit->setValidator(new QIntValidator(1, 999999999, FLineEdit));
    FLineEdit->setMaximumWidth(FLineEdit->fontMetrics().horizontalAdvance("9999999999"));
    lineLabel->setBuddy(FLineEdit);
    line->addWidget(lineLabel);
    line->addWidget(FLineEdit);
    connect(Button(tr("&Go"), line), &QPushButton::clicked, this, &SearchBar::GoToLine);
    line->addStretch(1);
    connect(FLineEdit, &QLineEdit::returnPressed, this, &SearchBar::GoToLine);

    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(tr("Close (Esc)"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &SearchBar::Close);

    auto* top = new QHBoxLayout;
    auto* shown = new QVBoxLayout;
    shown->addWidget(FFindRow);
    shown->addWidget(FReplaceRow);
    shown->addWidget(FLineRow);
    top->addLayout(shown, 1);
    FStatus = new QLabel;
    FStatus->setMinimumWidth(FStatus->fontMetrics().horizontalAdvance("Replaced 99999 occurrences"));
    top->addWidget(FStatus, 0, Qt::AlignTop);
    top->addWidget(close, 0, Qt::AlignTop);
    rows->addLayout(top);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (QLineEdit* edit : {FFindEdit, FReplaceEdit, FLineEdit}) edit->installEventFilter(this);
    hide();
}

void SearchBar::ShowFind() { Open(TMode::Find); }
void SearchBar::ShowReplace() { Open(TMode::Replace); }
void SearchBar::ShowGoToLine() { Open(TMode::GoToLine); }

void SearchBar::Open(TMode Mode) {
    EditorTab* tab = FCurrentTab();
    if (!tab) return;
    FFindRow->setVisible(Mode != TMode::GoToLine);
    FReplaceRow->setVisible(Mode == TMode::Replace);
    FLineRow->setVisible(Mode == TMode::GoToLine);
    FStatus->clear();
    QLineEdit* edit = FFindEdit;
    if (Mode == TMode::GoToLine) {
        edit = FLineEdit;
        edit->setText(QString::number(tab->CursorLine()));
        edit->setPlaceholderText(tr("1 to %1").arg(tab->blockCount()));
    } else if (QString selected = tab->textCursor().selectedText();
               !selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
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
    QTextCursor found = document->find(text, tab->textCursor(), Flags());
    bool wrapped = found.isNull();
    if (wrapped) found = document->find(text, 0, Flags());
    if (found.isNull()) {
        FStatus->setText(tr("Not found"));
        return false;
    }
    FStatus->setText(wrapped ? tr("From the top") : QString());
    tab->setTextCursor(found);
    tab->ensureCursorVisible();
    return true;
}

QTextCursor SearchBar::SelectedMatch(EditorTab* Tab) const {
    QTextCursor selection = Tab->textCursor();
    if (!selection.hasSelection() || FFindEdit->text().isEmpty()) return {};
    QTextCursor found = Tab->document()->find(FFindEdit->text(), selection.selectionStart(), Flags());
    if (found.isNull() || found.selectionStart() != selection.selectionStart() ||
        found.selectionEnd() != selection.selectionEnd())
        return {};
    return found;
}

bool SearchBar::ReplaceNext() {
    EditorTab* tab = FCurrentTab();
    if (!tab) return false;
    if (QTextCursor match = SelectedMatch(tab); !match.isNull()) {
        // The document may tell a replaced selection as a removal and an insertion.
        TUndoGroup step(tab->Editor()->EditText());
        match.insertText(FReplaceEdit->text());
        tab->setTextCursor(match);
    }
    return FindNext();
}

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
            found.insertText(FReplaceEdit->text());
            last = found;
            ++count;
        }
    }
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
    if (!number || line < 1 || line > tab->blockCount()) {
        FStatus->setText(tr("Lines go from 1 to %1").arg(tab->blockCount()));
        return false;
    }
    tab->SetCursor(line, 1);
    Close();
    return true;
}
