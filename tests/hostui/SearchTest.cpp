// The Search menu: Find, Find Next, Replace and Go to Line Number act in the
// editor the user is in, replacements go through the buffer, and Replace All
// is one undo step.

#include "WindowFixture.h"

#include "host/model/IDEMenus.h"
#include "host/ui/KeyTranslation.h"
#include "host/ui/SearchBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>

#include <map>

namespace {

// Works the search bar and the Search menu against open editor tabs, with keys, mouse clicks and
// menu clicks as input. Results are read from the tab's selection, from the buffer behind Editor()
// and from the bar's status label. The window has one bar for all its tabs, so texts and options
// stay in it from one search to the next, and the tests set what they depend on. Menu commands are
// enabled in an idle pass: Open runs one, and a test that changes the text before a menu click
// runs another.
class SearchTest : public WindowTest {
protected:
    SearchBar* Bar() { return FWindow->Search(); }
    // Opened as the user opens it: the window has been idle since, and the menu's commands are enabled.
    EditorTab* Open(const std::string& FileName) {
        // Named with its class, because this Open hides the inherited one and would otherwise call
        // itself.
        EditorTab* tab = WindowTest::Open(FileName);
        FWindow->Idle();
        return tab;
    }
    // The selection's start and end as columns of its line, 1-based, with the line.
    static std::string Selected(EditorTab* Tab) {
        QTextCursor cursor = Tab->textCursor();
        if (!cursor.hasSelection()) return "none";
        // Both columns count from the line where the selection starts, so the result makes sense
        // for a selection within one line. In "Foo foo" the second word has offsets 4 to 7 and
        // gives "1:5-8": the end is the column behind the last letter.
        QTextBlock block = Tab->document()->findBlock(cursor.selectionStart());
        return std::to_string(block.blockNumber() + 1) + ":" +
               std::to_string(cursor.selectionStart() - block.position() + 1) + "-" +
               std::to_string(cursor.selectionEnd() - block.position() + 1);
    }
    QPushButton* Button(const QString& Text) {
        // The text is compared with its ampersand, so "&Replace" and "Replace &All" have to be
        // written just so. A missing button is recorded as a failure and gives null.
        for (QPushButton* button : Bar()->findChildren<QPushButton*>())
            if (button->text() == Text) return button;
        ADD_FAILURE() << "no button " << Text.toStdString();
        return nullptr;
    }
};

TEST_F(SearchTest, TheMenuStandsAfterEditWithKeysNoOtherCommandTakes) {
    QStringList bar;
    for (QAction* action : FWindow->menuBar()->actions()) bar << action->text();
    EXPECT_EQ(bar.indexOf("&Search"), bar.indexOf("&Edit") + 1) << bar.join(' ').toStdString();

    QMenu* search = FWindow->Menus()->MenuOf(Item(IDEMenuNames::SearchMenu));
    ASSERT_NE(search, nullptr);
    QStringList shown;
    for (QAction* action : search->actions()) shown << action->text() + " " + action->shortcut().toString();
    EXPECT_EQ(shown,
              QStringList({"&Find... Ctrl+F", "Find &Next F3", "&Replace... Ctrl+R", "&Go to Line Number... Ctrl+G"}));

    // Every key is one command's: the menus' own and those the expert bound.
    std::map<QString, std::string> taken;
    // emplace leaves an existing entry alone and returns it, so the message can name the command
    // that had the key first.
    auto take = [&taken](const QKeySequence& Keys, const std::string& By) {
        if (Keys.isEmpty()) return;
        auto [at, isNew] = taken.emplace(Keys.toString(), By);
        EXPECT_TRUE(isNew) << Keys.toString().toStdString() << " is " << at->second << "'s and " << By << "'s";
    };
    for (const TIDEMenu& menu : IDEMenus())
        for (const TIDEMenuItem& item : menu.Items) take(KeySequenceOf(item.ShortCut), item.Name);
    for (QShortcut* bound : FWindow->BoundShortcuts()) take(bound->key(), "a key binding");
    // Guards against the loops passing over empty lists; the number changes with each key added or
    // removed.
    EXPECT_EQ(taken.size(), 18u);

    // Nor does an Alt letter of the bar open a menu, or stand for two of its parts.
    std::map<QString, QString> letters;
    // mnemonic turns "&File" into Alt+F and gives an empty sequence for a text without a marked
    // letter, which is then passed over.
    auto letter = [&letters](const QString& Text) {
        QKeySequence keys = QKeySequence::mnemonic(Text);
        if (keys.isEmpty()) return;
        auto [at, isNew] = letters.emplace(keys.toString(), Text);
        EXPECT_TRUE(isNew) << keys.toString().toStdString() << ": " << at->second.toStdString() << " and "
                           << Text.toStdString();
    };
    for (QAction* action : FWindow->menuBar()->actions()) letter(action->text());
    for (QLabel* label : Bar()->findChildren<QLabel*>()) letter(label->text());
    for (QAbstractButton* button : Bar()->findChildren<QAbstractButton*>()) letter(button->text());
    // Six of the letters come from the menu titles, the other nine from the labels and buttons of
    // the bar.
    EXPECT_EQ(letters.size(), 15u);
}

TEST_F(SearchTest, FindSelectsEachMatchForwardAndWrapsWithItsOptions) {
    EditorTab* tab = Open(Write("Unit1.pas", "Foo foo\nFOO food\n"));
    ASSERT_NE(tab, nullptr);
    // The last position in each list is the wrap back to the first match. Matching case drops Foo
    // and FOO, whole words drops the foo in food, and both together leave one match, which F3
    // finds again.
    struct {
        const char* Name;
        bool MatchCase, WholeWords;
        std::vector<std::string> Found;  // by Find's Enter, then by F3 each
    } cases[] = {
        {"plain", false, false, {"1:1-4", "1:5-8", "2:1-4", "2:5-8", "1:1-4"}},
        {"case", true, false, {"1:5-8", "2:5-8", "1:5-8"}},
        {"whole words", false, true, {"1:1-4", "1:5-8", "2:1-4", "1:1-4"}},
        {"both", true, true, {"1:5-8", "1:5-8"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // Each case starts from the top, whatever the case before it left selected.
        tab->SetCursor(1, 1);
        QTest::keyClick(tab, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(Bar()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Bar()->FindEdit());
        Bar()->MatchCase()->setChecked(each.MatchCase);
        Bar()->WholeWords()->setChecked(each.WholeWords);
        QTest::keyClicks(Bar()->FindEdit(), "foo");
        QTest::keyClick(Bar()->FindEdit(), Qt::Key_Return);
        std::vector<std::string> found = {Selected(tab)};
        while (found.size() < each.Found.size()) {
            // Sent to whichever widget has the focus, so the key has to work from inside the bar
            // too.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            found.push_back(Selected(tab));
        }
        EXPECT_EQ(found, each.Found);
        QTest::keyClick(Bar()->FindEdit(), Qt::Key_Escape);
        EXPECT_FALSE(Bar()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), tab);
    }
    // Searching leaves the text alone; the line ends are CR LF because the buffer holds them so,
    // whatever the file had.
    EXPECT_EQ(tab->Editor()->Text(), "Foo foo\r\nFOO food\r\n");

    // With the selection as the text to find, and with nothing found.
    tab->setTextCursor(tab->document()->find("food"));
    MenuBridge::ClickItem(Item(IDEMenuNames::SearchFind));
    EXPECT_EQ(Bar()->FindEdit()->text(), "food");
    QTest::keyClicks(Bar()->FindEdit(), "bar");
    EXPECT_FALSE(Bar()->FindNext());
    EXPECT_EQ(Bar()->Status()->text(), "Not found");
}

TEST_F(SearchTest, FindActsInTheEditorTheUserIsIn) {
    EditorTab* first = Open(Write("First.pas", "x := Target;\n"));
    EditorTab* second = Open(Write("Second.pas", "\n\ny := Target;\n"));
    ASSERT_TRUE(first && second);
    QTest::keyClick(second, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Bar()->FindEdit(), "Target");
    QTest::keyClick(Bar()->FindEdit(), Qt::Key_Return);
    // Both files contain Target, so an unselected first tab shows that the search stayed in its
    // own editor. In "y := Target;" the word covers columns 6 to 11, and 12 is the end.
    EXPECT_EQ(Selected(second), "3:6-12");
    EXPECT_EQ(Selected(first), "none");
    QTest::keyClick(Bar()->FindEdit(), Qt::Key_Escape);
    // The bar is closed and another tab is in front: Find Next must use the remembered text there
    // and leave the bar closed.
    FWindow->Tabs()->setCurrentWidget(first);
    MenuBridge::ClickItem(Item(IDEMenuNames::SearchFindNext));
    EXPECT_EQ(Selected(first), "1:6-12");
    EXPECT_FALSE(Bar()->isVisible());
    // Nothing more to find: the closed bar opens to say so.
    first->setTextCursor(first->document()->find("Target"));
    // Typing over the selected word removes the one match in this file.
    QTest::keyClicks(first, "x");
    FWindow->Idle();
    MenuBridge::ClickItem(Item(IDEMenuNames::SearchFindNext));
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->Status()->text(), "Not found");
}

TEST_F(SearchTest, ReplaceAllIsOneUndoStepThroughTheBuffer) {
    const std::string content = "a := Foo;\r\nb := foo + Foo(Foo);\r\nFood;\r\n";
    // Whole words gives 4 and leaves Food alone; without it the Foo in Food counts too, making 5.
    // A replacement that contains the search text must not be searched again, or the run would not
    // end. An empty one leaves the blanks on both sides, as in "b :=  + ();".
    struct {
        const char* Name;
        bool WholeWords;
        QString With;
        int Count;
        std::string Result;
    } cases[] = {
        {"words", true, "Bar", 4, "a := Bar;\r\nb := Bar + Bar(Bar);\r\nFood;\r\n"},
        {"holding the text", false, "FooFoo", 5, "a := FooFoo;\r\nb := FooFoo + FooFoo(FooFoo);\r\nFooFood;\r\n"},
        {"nothing", true, "", 4, "a := ;\r\nb :=  + ();\r\nFood;\r\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        EditorTab* tab = Open(Write("Unit1.pas", content));
        ASSERT_NE(tab, nullptr);
        QTest::keyClick(tab, Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(Bar()->ReplaceEdit()->isVisible());
        Bar()->WholeWords()->setChecked(each.WholeWords);
        Bar()->FindEdit()->setText("foo");
        Bar()->ReplaceEdit()->setText(each.With);
        QTest::mouseClick(Button("Replace &All"), Qt::LeftButton);
        EXPECT_EQ(tab->Editor()->Text(), each.Result);
        // The buffer and the shown document are separate texts, so each is checked; ShownText
        // converts the buffer's form into the one displayed.
        EXPECT_EQ(tab->document()->toRawText(), EditorTab::ShownText(each.Result));
        EXPECT_EQ(Bar()->Status()->text(), QString("Replaced %1 occurrences").arg(each.Count));
        EXPECT_TRUE(tab->Editor()->GetModified());

        FWindow->Idle();
        MenuBridge::ClickItem(Item(IDEMenuNames::EditUndo));
        EXPECT_EQ(tab->Editor()->Text(), content);
        EXPECT_EQ(tab->document()->toRawText(), EditorTab::ShownText(content));
        // After a single undo nothing may be left to undo, which proves that all the replacements
        // were one step.
        EXPECT_FALSE(tab->Editor()->EditText().CanUndo());
        // Undoing back to the text as loaded also clears the modified mark.
        EXPECT_FALSE(tab->Editor()->GetModified());
        tab->Redo();
        EXPECT_EQ(tab->Editor()->Text(), each.Result);
        // The redo leaves the tab with changes, so closing it asks a question; No drops them, and
        // the next case writes the file afresh.
        FAnswers = {IDNO};
        FWindow->CloseTab(tab);
    }
}

TEST_F(SearchTest, ReplaceReplacesTheSelectedMatchAndSelectsTheNext) {
    EditorTab* tab = Open(Write("Unit1.pas", "x := Foo + Foo;\n"));
    ASSERT_NE(tab, nullptr);
    MenuBridge::ClickItem(Item(IDEMenuNames::SearchReplace));
    Bar()->FindEdit()->setText("Foo");
    Bar()->ReplaceEdit()->setText("Bar");
    // The first press finds; each further one replaces what it found.
    QTest::keyClick(Bar()->ReplaceEdit(), Qt::Key_Return);
    // The first Foo in "x := Foo + Foo;" covers columns 6 to 8, the second 12 to 14; each end is
    // one further.
    EXPECT_EQ(Selected(tab), "1:6-9");
    EXPECT_EQ(tab->Editor()->Text(), "x := Foo + Foo;\r\n");
    QTest::keyClick(Bar()->ReplaceEdit(), Qt::Key_Return);
    EXPECT_EQ(tab->Editor()->Text(), "x := Bar + Foo;\r\n");
    // Bar is as long as Foo, so the second match has not moved.
    EXPECT_EQ(Selected(tab), "1:12-15");
    QTest::mouseClick(Button("&Replace"), Qt::LeftButton);
    EXPECT_EQ(tab->Editor()->Text(), "x := Bar + Bar;\r\n");
    // The last match is replaced and the search for a further one comes up empty, which the status
    // reports.
    EXPECT_EQ(Bar()->Status()->text(), "Not found");
    // Each single Replace is its own undo step: one undo brings back the second Foo and leaves the
    // first as Bar.
    ASSERT_TRUE(tab->Undo());
    EXPECT_EQ(tab->Editor()->Text(), "x := Bar + Foo;\r\n");
}

TEST_F(SearchTest, GoToLineMovesTheCursorAndRefusesANumberThatIsNoLine) {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "  x;\n";
    EditorTab* tab = Open(Write("Unit1.pas", lines));
    ASSERT_NE(tab, nullptr);
    tab->SetCursor(3, 2);
    QTest::keyClick(tab, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(Bar()->LineEdit()->isVisible());
    EXPECT_FALSE(Bar()->FindEdit()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Bar()->LineEdit());
    // The field opens with the line the cursor is on.
    EXPECT_EQ(Bar()->LineEdit()->text(), "3");
    QTest::keyClicks(Bar()->LineEdit(), "99");
    QTest::keyClick(Bar()->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(Bar()->Status()->text(), "Lines go from 1 to 41");
    EXPECT_TRUE(Bar()->isVisible());
    // A refused number leaves the cursor where it was and the bar open, so that the number can be
    // corrected.
    EXPECT_EQ(tab->CursorLine(), 3);
    // Without this, 27 would be added to the refused number.
    Bar()->LineEdit()->selectAll();
    QTest::keyClicks(Bar()->LineEdit(), "27");
    QTest::keyClick(Bar()->LineEdit(), Qt::Key_Return);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), tab);
    EXPECT_EQ(tab->CursorLine(), 27);
    // The cursor was in column 2 before; a jump goes to the start of the line.
    EXPECT_EQ(tab->CursorColumn(), 1);
}

}  // namespace
