// Renders the window as a person sees it with the demo project group open:
// with the Tolvane submenu pulled down, to TOLVANE_PICTURE_FILE, with the
// Search menu and the replace bar in use, to TOLVANE_SEARCH_PICTURE_FILE, and
// with Find Declaration open on Format, to TOLVANE_DECLARATION_PICTURE_FILE.

#include "WindowFixture.h"

#include "host/model/IDEMenus.h"
#include "host/ui/MessageView.h"
#include "host/ui/SearchBar.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/StdCtrls.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

namespace {

// Takes three screenshots of the running window and saves them as PNG files at paths given by
// macros. Each test opens the demo group, sets the window to a fixed size, prepares what is to be
// seen and grabs the window. Menus and the dialog are windows of their own, which FWindow->grab()
// leaves out, so their grabs are painted on top at the place they have on screen. They must
// therefore be shown and placed, and pending events handled, before the positions are mapped. A
// size above 10000 bytes is the check against an empty picture.
TEST_F(WindowTest, PictureOfTheDemoWithTheTolvaneSubmenu) {
    ASSERT_TRUE(IDE.OpenFile(TOLVANE_EXAMPLES_DIR "/Demo/DemoGroup.bpg"));
    EditorTab* tab = Open(TOLVANE_EXAMPLES_DIR "/Demo/Greeting.pas");
    ASSERT_NE(tab, nullptr);
    tab->SetCursor(13, 17);
    IDE.AddToolMessage(TOLVANE_EXAMPLES_DIR "/Demo/Greeting.pas", "Replaced Shapes with Figures", "Rename Unit", 13,
                       17);
    FWindow->resize(1180, 760);
    // Brings the enabled states up to date, so that the menus are not drawn with stale ones.
    FWindow->Idle();
    QApplication::processEvents();

    QMenu* fileMenu = FWindow->Menus()->MenuOf(Item("FileMenu"));
    TMenuItem* reopen = Item("FileClosedFilesItem");
    TMenuItem* tolvane = reopen->Parent()->Items(reopen->MenuIndex() + 1);
    QMenu* tolvaneMenu = FWindow->Menus()->MenuOf(tolvane);
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_NE(tolvaneMenu, nullptr);

    QMenuBar* bar = FWindow->menuBar();
    // The lower left corner of the title in the menu bar, where a click would open the menu.
    QPoint fileAt = bar->mapToGlobal(bar->actionGeometry(fileMenu->menuAction()).bottomLeft());
    // popup returns at once; exec would wait here for a choice.
    fileMenu->popup(fileAt);
    fileMenu->setActiveAction(tolvaneMenu->menuAction());
    QRect entry = fileMenu->actionGeometry(tolvaneMenu->menuAction());
    // Opens at the upper right corner of its entry, as a submenu does.
    tolvaneMenu->popup(fileMenu->mapToGlobal(entry.topRight()));
    tolvaneMenu->setActiveAction(FWindow->Menus()->ActionOf(IDE.GetMainMenu()->FindItemByName("FindUnit")));
    QApplication::processEvents();

    QPixmap picture = FWindow->grab();
    QPainter painter(&picture);
    // File first, so that the submenu lies on top where the two overlap.
    for (QMenu* menu : {fileMenu, tolvaneMenu})
        painter.drawPixmap(FWindow->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    // The painter must be finished with the pixmap before it is saved.
    painter.end();
    tolvaneMenu->hide();
    fileMenu->hide();

    QString file = TOLVANE_PICTURE_FILE;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(picture.save(file, "PNG")) << file.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 10000);
}

TEST_F(WindowTest, PictureOfTheSearchMenuAndTheReplaceBar) {
    ASSERT_TRUE(IDE.OpenFile(TOLVANE_EXAMPLES_DIR "/Demo/DemoGroup.bpg"));
    EditorTab* tab = Open(TOLVANE_EXAMPLES_DIR "/Demo/Greeting.pas");
    ASSERT_NE(tab, nullptr);
    FWindow->resize(1180, 760);
    FWindow->Idle();
    // Starts the search at the top, so that the picture does not depend on an earlier cursor
    // position.
    tab->SetCursor(1, 1);
    SearchBar* bar = FWindow->Search();
    bar->ShowReplace();
    bar->FindEdit()->setText("ShapeName");
    bar->ReplaceEdit()->setText("Kind");
    bar->WholeWords()->setChecked(true);
    // Finds and selects, but replaces nothing, which is why the file can be expected unmodified at
    // the end.
    ASSERT_TRUE(bar->FindNext());
    QApplication::processEvents();

    QMenu* searchMenu = FWindow->Menus()->MenuOf(Item(IDEMenuNames::SearchMenu));
    ASSERT_NE(searchMenu, nullptr);
    QMenuBar* menuBar = FWindow->menuBar();
    searchMenu->popup(menuBar->mapToGlobal(menuBar->actionGeometry(searchMenu->menuAction()).bottomLeft()));
    searchMenu->setActiveAction(FWindow->Menus()->ActionOf(Item(IDEMenuNames::SearchReplace)));
    QApplication::processEvents();

    QPixmap picture = FWindow->grab();
    QPainter painter(&picture);
    painter.drawPixmap(FWindow->mapFromGlobal(searchMenu->mapToGlobal(QPoint(0, 0))), searchMenu->grab());
    painter.end();
    searchMenu->hide();

    QString file = TOLVANE_SEARCH_PICTURE_FILE;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(picture.save(file, "PNG")) << file.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 10000);
    // The demo stays as it is.
    EXPECT_FALSE(tab->Editor()->GetModified());
}

TEST_F(WindowTest, PictureOfFindDeclarationOnFormat) {
    const QString Fpc = "/usr/share/fpcsrc/3.2.2/rtl";
    // Without the library sources the test is skipped, not failed.
    if (!QFileInfo(Fpc).isDir()) GTEST_SKIP() << "needs Debian's fpc-source";
    std::string Path = TOLVANE_EXAMPLES_DIR "/Library";
    // Adds one folder per round to a list separated by semicolons, behind the examples' own
    // Library folder.
    for (const char* Dir : {"objpas", "objpas/sysutils", "objpas/classes", "inc", "unix", "linux"})
        Path += ";" + Fpc.toStdString() + "/" + Dir;
    IDE.SetLibraryPath(Path);
    ASSERT_TRUE(IDE.OpenFile(TOLVANE_EXAMPLES_DIR "/Demo/DemoGroup.bpg"));
    EditorTab* tab = Open(TOLVANE_EXAMPLES_DIR "/Demo/Greeting.pas");
    ASSERT_NE(tab, nullptr);
    FWindow->resize(1180, 760);
    FWindow->Idle();
    tab->SetCursor(19, 14);  // in Format
    QApplication::processEvents();

    QPixmap picture;
    // Called with the form while Execute runs, in place of waiting for a user. The picture is
    // therefore filled by the time Execute returns.
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = dynamic_cast<TForm&>(Object);
        Form.Window()->show();
        // Waits up to 30 seconds for this caption before the grab. EXPECT is used because ASSERT
        // returns without a value, which a function with a result cannot do.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Form.Caption() == "Find Declaration"; }, 30000));
        Form.Window()->resize(760, 360);
        Form.Window()->move(FWindow->mapToGlobal(QPoint(210, 150)));
        QApplication::processEvents();
        picture = FWindow->grab();
        QPainter painter(&picture);
        painter.drawPixmap(FWindow->mapFromGlobal(Form.Window()->mapToGlobal(QPoint(0, 0))), Form.Window()->grab());
        painter.end();
        // Cancel ends the form without a choice. The cast to a reference throws if the button is
        // missing or is of another type.
        dynamic_cast<TButton&>(*Form.FindComponent("btnCancel")).Click();
        return Form.ModalResult();
    };
    TAction* FindDeclaration = Action("FindDeclaration");
    ASSERT_NE(FindDeclaration, nullptr);
    FindDeclaration->Execute();
    // The hook refers to local variables, so it must be gone before they are.
    Application->OnShowModal = nullptr;

    QString file = TOLVANE_DECLARATION_PICTURE_FILE;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(picture.save(file, "PNG")) << file.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 10000);
    EXPECT_FALSE(tab->Editor()->GetModified());
}

}  // namespace
