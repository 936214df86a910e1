// The menu bar drawn from the model's main menu, the keys that key bindings
// registered, enabled states kept current, and command errors.

#include "WindowFixture.h"

#include "host/ui/MessageView.h"
#include "platform/rtl/SysUtils.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Checks that the window's Qt menus and shortcuts mirror the model's TAction and TMenuItem
// objects. A test looks up or changes the model side by name, then reads the QAction or QMenu that
// Menus() gives for it. Keys are sent as Qt events to the tab or the message view, and handlers
// are swapped for counters or throwing functions, so a run can be seen without the command's own
// effects. The counters belong to the fixture object, because the handlers left in the actions go
// on pointing at them.
class MenusAndKeysTest : public WindowTest {
protected:
    QMenu* FileMenu() { return FWindow->Menus()->MenuOf(Item("FileMenu")); }
    // Found by position, as the item right behind FileClosedFilesItem under the same parent, so an
    // item inserted between the two would make this return another menu.
    QMenu* TolvaneMenu() {
        TMenuItem* reopen = Item("FileClosedFilesItem");
        return FWindow->Menus()->MenuOf(reopen->Parent()->Items(reopen->MenuIndex() + 1));
    }
    QAction* Shown(const char* Name) { return FWindow->Menus()->ActionOf(Item(Name)); }
    // Counts the action's runs instead of running its command.
    int& CountRuns(const char* Name) {
        TAction* action = Action(Name);
        EXPECT_NE(action, nullptr) << Name;
        // On the heap, so that the returned reference and the pointer in the handler stay valid
        // when FRuns grows.
        auto* runs = new int(0);
        FRuns.emplace_back(runs);
        if (action) action->OnExecute = [runs](TObject*) { ++*runs; };
        return *runs;
    }
    // Owns the counters. A second CountRuns for the same action installs a new one, and the
    // earlier counter simply stops moving.
    std::vector<std::unique_ptr<int>> FRuns;
};

TEST_F(MenusAndKeysTest, TolvaneSubmenuStandsBehindReopenInTheExpertsOrder) {
    QStringList bar;
    for (QAction* action : FWindow->menuBar()->actions()) bar << action->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&Search", "&View", "&Project", "&Tools"}));

    QList<QAction*> file = FileMenu()->actions();
    // indexOf gives -1 for an action that is not in the menu, so both bounds are asserted before
    // the entry behind it is read.
    int reopen = int(file.indexOf(Shown("FileClosedFilesItem")));
    ASSERT_GE(reopen, 0);
    ASSERT_LT(reopen + 1, file.size());
    QAction* submenu = file[reopen + 1];
    EXPECT_EQ(submenu->text(), "Tolvane");
    ASSERT_NE(submenu->menu(), nullptr);
    EXPECT_EQ(submenu->menu(), TolvaneMenu());

    // The part after the tab is the key that Qt draws beside the entry; the two commands without a
    // key have no tab either.
    struct {
        const char* Name;
        QString Text;
        bool HasImage;
    } expected[] = {
        {"FindUnit", "Find U&nit...\tCtrl+U", true},
        {"FindProject", "Find &Project...\tCtrl+Alt+U", false},
        {"AddUnit", "&Add Unit...\tAlt+F11", true},
        {"RenameUnit", "&Rename Unit...", false},
        {"ConfigureTolvane", "&Configure Tolvane...", false},
        {"FindDeclaration", "Find &Declaration...\tCtrl+Shift+A", false},
    };
    QList<QAction*> tolvane = submenu->menu()->actions();
    ASSERT_EQ(tolvane.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(tolvane[i], Shown(expected[i].Name));
        EXPECT_EQ(tolvane[i]->text(), expected[i].Text);
        EXPECT_EQ(!tolvane[i]->icon().isNull(), expected[i].HasImage);
    }
}

TEST_F(MenusAndKeysTest, MenuBarFollowsTheModelsMenu) {
    // Set on the model alone: the shown text must follow without an idle pass and keep its key
    // part.
    Action("FindUnit")->SetCaption("Find &Anything...");
    EXPECT_EQ(Shown("FindUnit")->text(), "Find &Anything...\tCtrl+U");

    TMenuItem* reopen = Item("FileClosedFilesItem");
    TMenuItem* submenu = reopen->Parent()->Items(reopen->MenuIndex() + 1);
    // Taken while the item is still in the menu. Later it is compared but not dereferenced, so it
    // does not matter whether the removal destroys the action.
    QAction* shown = FWindow->Menus()->ActionOf(submenu);
    reopen->Parent()->Remove(submenu);
    EXPECT_FALSE(FileMenu()->actions().contains(shown));
    reopen->Parent()->Insert(0, submenu);
    EXPECT_EQ(FileMenu()->actions().value(0), FWindow->Menus()->ActionOf(submenu));
    // Deletes an item that is still inserted; the model's parent and the Qt menu must both lose it
    // for the counts to agree.
    delete submenu;
    EXPECT_EQ(FileMenu()->actions().size(), reopen->Parent()->Count());
}

TEST_F(MenusAndKeysTest, BoundKeysRunTheirMenuItemsFromAnywhereInTheWindow) {
    EditorTab* tab = Open(Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n"));
    ASSERT_NE(tab, nullptr);
    const std::string text = tab->Editor()->Text();
    struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Action;
    } keys[] = {
        {Qt::Key_U, Qt::ControlModifier, "FindUnit"},
        {Qt::Key_U, Qt::ControlModifier | Qt::AltModifier, "FindProject"},
        {Qt::Key_F11, Qt::AltModifier, "AddUnit"},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "FindDeclaration"},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.Action);
        int& runs = CountRuns(key.Action);
        // The same counter serves both presses: 1 after the key in the editor, 2 after the key in
        // the message view.
        QTest::keyClick(tab, key.Key, key.Modifiers);
        EXPECT_EQ(runs, 1);
        FWindow->Messages()->setFocus();
        QTest::keyClick(FWindow->Messages(), key.Key, key.Modifiers);
        EXPECT_EQ(runs, 2);
        tab->setFocus();
    }
    EXPECT_EQ(tab->Editor()->Text(), text);
}

TEST_F(MenusAndKeysTest, AddUnitIsEnabledOnlyOnSourcesItAddsTo) {
    // Main.DPR shows that the extension counts whatever its letter case.
    struct {
        const char* File;
        bool Enabled;
    } cases[] = {{"Config.inc", false}, {"Unit1.pas", true}, {"Tools.dpk", false}, {"Main.DPR", true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.File);
        Open(Write(each.File, "unit X;\n"));
        TAction* addUnit = Action("AddUnit");

        // Set to the wrong state on purpose, so that the check passes only if the idle pass works
        // it out again.
        addUnit->SetEnabled(!each.Enabled);
        FWindow->Idle();
        EXPECT_EQ(Shown("AddUnit")->isEnabled(), each.Enabled);

        // Wrong once more, as opening the menu has to refresh the state by itself.
        addUnit->SetEnabled(!each.Enabled);
        emit TolvaneMenu()->aboutToShow();
        EXPECT_EQ(Shown("AddUnit")->isEnabled(), each.Enabled);

        // Whichever way it is asked for, a disabled command does not run.
        int& runs = CountRuns("AddUnit");
        // The key and the click add one run each when the command is enabled, hence 2, and none
        // when it is disabled.
        QTest::keyClick(FWindow->CurrentTab(), Qt::Key_F11, Qt::AltModifier);
        MenuBridge::ClickItem(Item("AddUnit"));
        EXPECT_EQ(runs, each.Enabled ? 2 : 0);
    }
}

TEST_F(MenusAndKeysTest, CommandErrorsShowAsTheIDEShowsExceptions) {
    Open(Write("Unit1.pas", "unit Unit1;\n"));
    struct {
        const char* Name;
        std::function<void()> Fail;
        int Boxes;
    } cases[] = {
        {"an exception", [] { throw Exception("Nothing to find"); }, 1},
        {"an abort", [] { Abort(); }, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // The handler holds the case by reference, so it may run only while the array exists, that
        // is, within this test.
        Action("FindUnit")->OnExecute = [&each](TObject*) { each.Fail(); };
        FAsked.clear();
        FAnswers = {IDOK, IDOK};
        QTest::keyClick(FWindow->CurrentTab(), Qt::Key_U, Qt::ControlModifier);
        Shown("FindUnit")->trigger();
        // The command runs twice, by key and by menu: two boxes for the exception, none for the
        // abort.
        ASSERT_EQ(int(FAsked.size()), 2 * each.Boxes);
        for (const TAskedBox& box : FAsked) {
            // The exception's text has no full stop; the box adds it.
            EXPECT_EQ(box.Text, "Nothing to find.");
            // 0xF0 keeps the icon bits of the flags and leaves out those for the buttons.
            EXPECT_EQ(box.Flags & 0xF0, MB_ICONERROR);
        }
    }
    // The abort asks nothing, so its two answers are still queued.
    FAnswers.clear();
}

}  // namespace
