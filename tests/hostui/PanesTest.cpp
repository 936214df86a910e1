// The message view, the project manager (its greyed units opened from the
// search paths, its selection following the editor), File | Reopen and the two
// dialogs of the Tools menu.

#include "WindowFixture.h"

#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "host/ui/ExpertsDialog.h"
#include "host/ui/MessageView.h"
#include "host/ui/OptionsDialog.h"
#include "host/ui/ProjectManager.h"

#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {

using PanesTest = WindowTest;

// Drives the message view, the project manager, the Reopen menu and the two dialogs through
// signals, clicks and direct calls, then compares the widgets with the model behind them. Files
// are first written to the test's folder and then opened through IDE or the window, because the
// trees show what the model has loaded. A change in a project's text reaches the project manager
// in FWindow->Idle(), so the tests call it before they read rows again. Such a pass can build new
// rows, so rows are looked up afresh rather than kept.
TEST_F(PanesTest, MessageLinesShowWhereAndDoubleClickOpensThere) {
    std::string file = Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nuses\n  Classes, Old;\n");
    IDE.AddToolMessage(file, "Replaced Old with New", "Rename Unit", 6, 12);
    QTreeWidget* view = FWindow->Messages();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem* row = view->topLevelItem(0);
    QStringList columns;
    for (int i = 0; i < row->columnCount(); ++i) columns << row->text(i);
    EXPECT_EQ(columns, QStringList({"Rename Unit", "Unit1.pas", "6", "12", "Replaced Old with New"}));
    // The column has just the file name; the full path is in its tool tip.
    EXPECT_EQ(row->toolTip(1).toStdString(), file);

    // Emitted by hand in place of a double click; the row must lead to the file, line and column
    // given to AddToolMessage.
    emit view->itemActivated(row, 0);
    EditorTab* tab = FWindow->CurrentTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Editor()->GetFileName(), file);
    EXPECT_EQ(tab->CursorLine(), 6);
    EXPECT_EQ(tab->CursorColumn(), 12);

    IDE.ClearToolMessages();
    EXPECT_EQ(view->topLevelItemCount(), 0);
}

TEST_F(PanesTest, ProjectManagerShowsTheGroupAndChangesTheActiveProject) {
    Write("U1.pas", "unit U1;\n");
    Write("P1.dpr", "program P1;\n\nuses\n  SysUtils,\n  U1 in 'U1.pas';\n\nbegin\nend.\n");
    Write("P2.dpr", "program P2;\n\nbegin\nend.\n");
    // The PROJECTS line lists the targets, and each rule below it names the target's project
    // source. The tree shows those sources, not the targets.
    Write("G.bpg", "PROJECTS = P1.exe P2.exe\n\nP1.exe: P1.dpr\n\nP2.exe: P2.dpr\n");
    ASSERT_TRUE(IDE.OpenFile(Path("G.bpg")));

    ProjectManager* tree = FWindow->Projects();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    EXPECT_EQ(group->text(0), "G.bpg");
    ASSERT_EQ(group->childCount(), 2);
    QTreeWidgetItem* p1 = tree->ProjectItem(QString::fromStdString(Path("P1.dpr")));
    QTreeWidgetItem* p2 = tree->ProjectItem(QString::fromStdString(Path("P2.dpr")));
    ASSERT_TRUE(p1 && p2);
    // Bold marks the active project, which is the group's first one right after opening.
    EXPECT_TRUE(p1->font(0).bold());
    EXPECT_FALSE(p2->font(0).bold());
    ASSERT_EQ(p1->childCount(), 2);
    // A unit without an "in" clause appears under its bare name, one with the clause under its
    // file name.
    EXPECT_EQ(p1->child(0)->text(0), "SysUtils");
    EXPECT_EQ(p1->child(1)->text(0), "U1.pas");

    emit tree->itemActivated(p2, 0);
    ASSERT_NE(IDE.ActiveProject(), nullptr);
    EXPECT_EQ(IDE.ActiveProject()->GetFileName(), Path("P2.dpr"));
    // Both rows are fetched again, as changing the active project may have replaced them.
    p1 = tree->ProjectItem(QString::fromStdString(Path("P1.dpr")));
    p2 = tree->ProjectItem(QString::fromStdString(Path("P2.dpr")));
    EXPECT_FALSE(p1->font(0).bold());
    EXPECT_TRUE(p2->font(0).bold());

    // U1 belongs to P1, which is no longer active; its row must open the file all the same.
    emit tree->itemActivated(p1->child(1), 0);
    ASSERT_NE(FWindow->CurrentTab(), nullptr);
    EXPECT_EQ(FWindow->CurrentTab()->Editor()->GetFileName(), Path("U1.pas"));

    // An entry added to the project's text shows without anyone asking.
    InterfacePtr<TProject> project = IDE.ActiveProject();
    // Length 0 makes this a pure insertion in front of "begin". P2 had no uses clause, so its row
    // goes from no children to one.
    project->SourceEditor().Replace(int(project->SourceEditor().Text().find("begin")), 0, "uses U2 in 'U2.pas';\r\n");
    FWindow->Idle();
    p2 = tree->ProjectItem(QString::fromStdString(Path("P2.dpr")));
    ASSERT_EQ(p2->childCount(), 1);
    EXPECT_EQ(p2->child(0)->text(0), "U2.pas");
}

TEST_F(PanesTest, ProjectManagerOpensAGreyedUnitFromTheSearchPathsAndFollowsTheEditor) {
    ASSERT_TRUE(QDir(QString::fromStdString(Path(""))).mkpath("lib"));
    ASSERT_TRUE(QDir(QString::fromStdString(Path(""))).mkpath("units"));
    Write("lib/Logging.pas", "unit Logging;\n");
    Write("units/strings.pp", "unit strings;\n");
    Write("U1.pas", "unit U1;\n");
    Write("Other.pas", "unit Other;\n");
    // Strings differs from strings.pp in letter case, and Missing has no file at all. Row numbers
    // below follow this clause: Logging 0, Strings 1, Missing 2, U1 3.
    Write("P1.dpr", "program P1;\n\nuses\n  Logging, Strings, Missing,\n  U1 in 'U1.pas';\n\nbegin\nend.\n");
    // The project's own unit folder leads to strings.pp and the library path to Logging.pas, so
    // the two units are found by different routes.
    Write("P1.dof", "[Directories]\nUnitDir=units\n");
    IDE.GetEnvironmentOptions()->SetOptionValue("LibraryPath", Path("lib"));
    // Emptied so that no browsing folder can supply a match.
    IDE.GetEnvironmentOptions()->SetOptionValue("BrowsingPath", "");
    ASSERT_TRUE(IDE.OpenProject(Path("P1.dpr"), true));
    ProjectManager* tree = FWindow->Projects();
    QTreeWidgetItem* project = tree->ProjectItem(QString::fromStdString(Path("P1.dpr")));
    ASSERT_TRUE(project);
    ASSERT_EQ(project->childCount(), 4);
    // Asks the tree each time, since an idle pass may rebuild the rows and leave a kept pointer
    // dangling.
    auto Row = [&](int Index) { return tree->ProjectItem(QString::fromStdString(Path("P1.dpr")))->child(Index); };
    // As a person does it: a double click on the row, and the window idle after.
    auto DoubleClick = [&](int Index) {
        QTreeWidgetItem* row = Row(Index);
        // The click is aimed at a point of the viewport, so the row has to be scrolled into the
        // visible part first.
        tree->scrollToItem(row);
        const QPoint at = tree->visualItemRect(row).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        FWindow->Idle();
    };
    // Gives an empty text when no tab is open, so a double click that opened nothing fails as a
    // mismatch and not on a null pointer.
    auto Shown = [&] { return FWindow->CurrentTab() ? FWindow->CurrentTab()->Editor()->GetFileName() : ""; };

    DoubleClick(0);
    EXPECT_EQ(Shown(), Path("lib/Logging.pas"));
    EXPECT_EQ(tree->currentItem(), Row(0)) << "the greyed row stands for the unit it opened";
    DoubleClick(1);
    EXPECT_EQ(Shown(), Path("units/strings.pp")) << "in the project's unit folder, letter case aside";
    EXPECT_EQ(tree->currentItem(), Row(1));

    // No folder has this unit: the front tab must stay as it was, and the status bar must say
    // which names were looked for.
    DoubleClick(2);
    EXPECT_EQ(Shown(), Path("units/strings.pp"));
    const std::string Said = FWindow->statusBar()->currentMessage().toStdString();
    EXPECT_NE(Said.find("Unit Missing not found: no Missing.pas or Missing.pp in P1.dpr's folder"), std::string::npos)
        << Said;

    DoubleClick(3);
    EXPECT_EQ(Shown(), Path("U1.pas"));
    EXPECT_EQ(tree->currentItem(), Row(3));

    // Another tab brought to the front moves the selection; a file outside the project leaves none.
    FWindow->Tabs()->setCurrentWidget(FWindow->TabOf(&IDE.FindOpenModule(Path("lib/Logging.pas"))->SourceEditor()));
    FWindow->Idle();
    EXPECT_EQ(tree->currentItem(), Row(0));
    ASSERT_TRUE(FWindow->OpenFileAt(QString::fromStdString(Path("Other.pas"))));
    FWindow->Idle();
    EXPECT_TRUE(tree->selectedItems().isEmpty());

    // Rows built anew (an entry added to the project's text) keep the selection on the front file.
    FWindow->Tabs()->setCurrentWidget(FWindow->TabOf(&IDE.FindOpenModule(Path("U1.pas"))->SourceEditor()));
    FWindow->Idle();
    InterfacePtr<TProject> active = IDE.ActiveProject();
    // The new entry goes in before U1, which moves from row 3 to row 4. The selection has to
    // follow the file, not the row number.
    active->SourceEditor().Replace(int(active->SourceEditor().Text().find("U1 in")), 0, "Other in 'Other.pas', ");
    FWindow->Idle();
    ASSERT_EQ(Row(3)->text(0), "Other.pas");
    EXPECT_EQ(tree->currentItem(), Row(4));
    // Checked besides currentItem, because Qt keeps the current item and the selection apart.
    EXPECT_TRUE(Row(4)->isSelected());
}

TEST_F(PanesTest, GroupOpensByARelativeNameAndItsProjectsFolderBecomesCurrent) {
    ASSERT_TRUE(QDir(QString::fromStdString(Path(""))).mkpath("app"));
    Write("app/App.dpr", "program App;\n\nbegin\nend.\n");
    Write("G.bpg", "PROJECTS = App.exe\n\nApp.exe: app/App.dpr\n");
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path(""))));
    EXPECT_TRUE(FWindow->OpenFileAt("G.bpg"));
    ASSERT_TRUE(IDE.ProjectGroup());
    // Opened by a bare name, the group must still carry its full path, or the name would lose its
    // meaning once the current folder changes.
    EXPECT_EQ(IDE.ProjectGroup()->GetFileName(), Path("G.bpg"));
    // Relative folders of the project's options mean folders beside the project.
    EXPECT_EQ(QDir::currentPath().toStdString(), Path("app"));
    QDir::setCurrent(before);
}

TEST_F(PanesTest, ReopenListsClosedFilesAndOpensThemAgain) {
    std::string file = Write("Closed.pas", "unit Closed;\n");
    EditorTab* tab = Open(file);
    ASSERT_TRUE(FWindow->CloseTab(tab));
    // Lets work that closing the tab left in the event queue finish before the Reopen list is
    // read.
    QApplication::processEvents();
    TMenuItem* reopen = Item("FileClosedFilesItem");
    ASSERT_GE(reopen->Count(), 1);
    // The file closed last stands first, with its number as the Alt letter.
    EXPECT_EQ(reopen->Items(0)->Caption(), "&1 " + file);
    QMenu* shown = FWindow->Menus()->MenuOf(reopen);
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(shown->actions().isEmpty());
    shown->actions().first()->trigger();
    ASSERT_NE(FWindow->CurrentTab(), nullptr);
    EXPECT_EQ(FWindow->CurrentTab()->Editor()->GetFileName(), file);
    QApplication::processEvents();
    // An empty list passes too, as the reopened file may have been its one entry.
    for (int i = 0; i < reopen->Count(); ++i) EXPECT_NE(reopen->Items(i)->Caption(), "&1 " + file);
}

TEST_F(PanesTest, OptionsDialogStoresThePathsExactlyAsEdited) {
    InterfacePtr<IOTAEnvironmentOptions> options = IDE.GetEnvironmentOptions();
    options->SetOptionValue("LibraryPath", "$(BDS)/lib; with blank;;/usr/lib");
    options->SetOptionValue("BrowsingPath", "");
    OptionsDialog dialog(options, QString::fromStdString(IDE.RootDir()));
    // Each semicolon becomes a line break and nothing is trimmed: " with blank" keeps its leading
    // space, and ";;" shows as an empty line.
    EXPECT_EQ(dialog.LibraryPathEdit()->toPlainText(), "$(BDS)/lib\n with blank\n\n/usr/lib");
    dialog.BrowsingPathEdit()->setPlainText("/src/a\n/src/b\n");
    // Stores the edits without the dialog ever being shown.
    dialog.accept();
    // The untouched path must come back character for character, its empty entry included.
    EXPECT_EQ(options->GetOptionValue("LibraryPath"), "$(BDS)/lib; with blank;;/usr/lib");
    // The line break at the end of the typed text adds no empty entry: two lines give two folders.
    EXPECT_EQ(options->GetOptionValue("BrowsingPath"), "/src/a;/src/b");
}

TEST_F(PanesTest, ExpertThatFailsToLoadIsReportedAndTheIDEGoesOn) {
    EXPECT_FALSE(IDE.LoadExpert(Path("missing.so")));
    ExpertsDialog dialog(IDE.Experts(), IDE.Wizards(), "");
    QTreeWidget* list = dialog.ModuleList();
    // Row 0 is the expert that is already loaded, row 1 the one that has just failed; a failed
    // load stays in the list with its reason.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Loaded");
    EXPECT_TRUE(list->topLevelItem(1)->text(2).startsWith("Not loaded: "))
        << list->topLevelItem(1)->text(2).toStdString();
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), Path("missing.so"));
    // The expert that did load still works.
    EXPECT_NE(Item("FindUnit"), nullptr);
}

}  // namespace
