// Project | Compile over a copy of the demo with an error planted, over a project
// folder whose fpc.cfg names programs of its own, a missing compiler, and the
// window's other ways in: a double-click on a unit, the
// file dialogs' types and the window's size across runs.

#include "WindowFixture.h"

#include "host/ui/CompilerRunner.h"
#include "host/ui/MessageView.h"
#include "host/ui/ProjectManager.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

namespace {

// As a person double-clicks: a click, then the second press.
void DoubleClick(QWidget* Widget, QPoint At) {
    // At is in the coordinates of Widget. Tests on a tree pass its viewport, because
    // visualItemRect gives positions there and not in the tree's frame.
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, At);
    QTest::mouseDClick(Widget, Qt::LeftButton, Qt::NoModifier, At);
}

// A compile runs beside the event loop: a test starts it through the menu item, waits with a QTRY
// macro that keeps events moving, and then reads the rows of the message view. These helpers cover
// the steps, and the files go into the fixture's own folder.
class CompileTest : public WindowTest {
protected:
    // The demo and its library, copied: compiling saves files and plants errors.
    QString CopyExamples() {
        QString to = QString::fromStdString(FDir / "examples");
        QDirIterator it(TOLVANE_EXAMPLES_DIR, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString from = it.next();
            // Keeps the path below the examples folder: with the source "/x/examples", the file
            // "/x/examples/Demo/A.pas" leaves "/Demo/A.pas" to append.
            QString target = to + from.mid(QString(TOLVANE_EXAMPLES_DIR).size());
            // QFile::copy creates no folders and does not overwrite, so the folder is made first
            // and the target must be new.
            QDir().mkpath(QFileInfo(target).absolutePath());
            EXPECT_TRUE(QFile::copy(from, target)) << target.toStdString();
        }
        return to;
    }

    void Click(const char* Name) {
        // Lets the window bring its items up to date, so that the Enabled check below judges the
        // present state.
        FWindow->Idle();
        TMenuItem* item = Item(Name);
        // An ASSERT in a helper leaves the helper, not the test: the caller goes on and its own
        // checks have to notice that nothing was clicked.
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->Enabled()) << Name;
        item->Click();
    }

    struct THostileProject {
        // Marker is just a path here. The file is not created, so finding it later proves that one
        // of the folder's tools has run.
        std::string Project, Marker;
    };
    // A project folder as one may come from anywhere: its fpc.cfg reads the
    // system's and then names a linker of its own, which leaves a marker when run.
    THostileProject WriteHostileProject() {
        QDir().mkpath(QString::fromStdString(Path("hostile/tools")));
        THostileProject hostile{Write("hostile/Hostile.dpr", "program Hostile;\n\nbegin\nend.\n"),
                                Path("hostile/marker")};
        // The compiler adds the -XP prefix to the name of the tool it wants and looks in the -FD
        // folder, so "own-" and "ld" lead to tools/own-ld. The include keeps the system's
        // settings, since this file would be read in place of /etc/fpc.cfg.
        Write("hostile/fpc.cfg", "#INCLUDE /etc/fpc.cfg\n-FD" + Path("hostile/tools") + "\n-XPown-\n");
        // Free Pascal 3.2 runs own-ld; the name with .bfd is the linker's other name.
        for (const char* tool : {"hostile/tools/own-ld", "hostile/tools/own-ld.bfd"})
            WriteProgram(tool, "#!/bin/sh\ntouch '" + hostile.Marker + "'\nexit 1\n");
        return hostile;
    }

    std::string WriteProgram(const std::string& Name, const std::string& Script) {
        std::string path = Write(Name, Script);
        // setPermissions replaces the whole set, so reading and writing are listed along with
        // execution. Without the execute bit a search of the PATH would pass the script over.
        QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                QFile::ReadOther | QFile::ExeOther);
        return path;
    }

    void CompileToItsEnd() {
        Click("ProjectCompileItem");
        // The wait handles events, which the runner needs in order to learn that its process has
        // ended. After 60 seconds it fails, and like the ASSERTs above it leaves only this helper.
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Compiler()->Running(), 60000);
    }

    // Looks in the text column and answers the first match, or null. A later compile removes rows,
    // so fetch the row again after one.
    QTreeWidgetItem* MessageRow(const QString& Containing) const {
        QTreeWidget* view = FWindow->Messages();
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(4).contains(Containing)) return view->topLevelItem(i);
        return nullptr;
    }
};

TEST_F(CompileTest, ThePlantedErrorShowsWhereItIsAndADoubleClickGoesThere) {
    if (QStandardPaths::findExecutable("fpc").isEmpty()) GTEST_SKIP() << "fpc is not installed";
    QString examples = CopyExamples();
    std::string greeting = (examples + "/Demo/Greeting.pas").toStdString();
    std::string source = Read(greeting);
    // The search for "begin" starts at "implementation", so that an earlier one does not count. If
    // either word is missing, the result is npos and the next line stops the test.
    size_t body = source.find("begin", source.find("implementation"));
    ASSERT_NE(body, std::string::npos);
    // Planted on the line after the first "begin" of the implementation, at column 3.
    source.insert(source.find('\n', body) + 1, "  Undefined_Thing := 1;\n");
    Write("examples/Demo/Greeting.pas", source);
    int plantedLine = int(std::count(source.begin(), source.begin() + long(source.find("Undefined_Thing")), '\n')) + 1;
    IDE.SetLibraryPath((examples + "/Library").toStdString());
    ASSERT_TRUE(IDE.OpenFile((examples + "/Demo/DemoGroup.bpg").toStdString()));

    Click("ProjectCompileItem");
    // Holds because the click returns while the compiler is still at work; the checks up to the
    // wait depend on that.
    ASSERT_TRUE(FWindow->Compiler()->Running());
    // The item's state changes on idle, so this has to come before the look at Enabled.
    FWindow->Idle();
    EXPECT_FALSE(Item("ProjectCompileItem")->Enabled()) << "one compile at a time";
    auto* busy = FWindow->findChild<QProgressBar*>();
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Compiler()->Running(), 60000);
    EXPECT_FALSE(busy->isVisible());

    QTreeWidgetItem* row = MessageRow("Identifier not found \"Undefined_Thing\"");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), "fpc");
    EXPECT_EQ(row->text(1), "Greeting.pas");
    EXPECT_EQ(row->text(2), QString::number(plantedLine));
    // The planted line starts with two spaces, which puts the name at column 3.
    EXPECT_EQ(row->text(3), "3");
    EXPECT_NE(MessageRow("DemoApp.dpr not compiled: 1 error(s)"), nullptr) << "one error, said four times";

    QTreeWidget* view = FWindow->Messages();
    // A row scrolled out of sight has a rectangle outside the viewport, and the double-click would
    // miss it.
    view->scrollToItem(row);
    QRect place = view->visualItemRect(row);
    DoubleClick(view->viewport(), place.center());
    EditorTab* tab = FWindow->CurrentTab();
    ASSERT_NE(tab, nullptr);
    // The row shows the bare file name, yet the tab has the full path, so the message carries more
    // than its text.
    EXPECT_EQ(tab->Editor()->GetFileName(), greeting);
    EXPECT_EQ(tab->CursorLine(), plantedLine);
    EXPECT_EQ(tab->CursorColumn(), 3);

    // Mended in the editor: the compile saves it first and then succeeds.
    QTextCursor line = tab->textCursor();
    // Moves the anchor to the start of the line too; the next move keeps it there and stops before
    // the line end. Typing thus replaces the text of this line and leaves the following line where
    // it is.
    line.movePosition(QTextCursor::StartOfBlock);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // textCursor gave a copy, so the selection has no effect on the editor until it is set back.
    tab->setTextCursor(line);
    QTest::keyClicks(tab, "  WriteLn;");
    Click("ProjectCompileItem");
    QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Compiler()->Running(), 60000);
    EXPECT_EQ(MessageRow("Undefined_Thing"), nullptr) << "the messages of the compile before are gone";
    EXPECT_NE(MessageRow("DemoApp.dpr compiled"), nullptr);
    // Nobody saved by hand: the compile did, which the cleared flag and the file on disk both
    // show.
    EXPECT_FALSE(tab->Editor()->GetModified());
    EXPECT_NE(Read(greeting).find("  WriteLn;"), std::string::npos);
}

TEST_F(CompileTest, IdentifierNotFoundOffersTheUnitThatDeclaresItOnItsKeyAndTheUnitThenCompiles) {
    const QString Rtl = "/usr/share/fpcsrc/3.2.2/rtl";
    // Needs the sources as well as the compiler, since the library path below points into them.
    if (QStandardPaths::findExecutable("fpc").isEmpty() || !QFileInfo(Rtl).isDir())
        GTEST_SKIP() << "needs fpc and Debian's fpc-source";
    QDir().mkpath(QString::fromStdString(Path("offer")));
    // Uses TStringList without a uses clause, so the first compile must fail on that name.
    const std::string Names = Write("offer/Names.pas",
                                    "unit Names;\n\n{$mode objfpc}\n\ninterface\n\nfunction Count(const S: string): "
                                    "Integer;\n\nimplementation\n\nfunction Count(const S: string): Integer;\nvar\n  "
                                    "L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.CommaText := S;\n  "
                                    "Result := L.Count;\n  L.Free;\nend;\n\nend.\n");
    const std::string Program = Write("offer/Offer.dpr",
                                      "program Offer;\n\nuses\n  Names in 'Names.pas';\n\nbegin\n"
                                      "  WriteLn(Count('a,b'));\nend.\n");
    std::string Library;
    // Joins the folders with semicolons, with none before the first.
    for (const char* Dir : {"objpas", "objpas/classes", "objpas/sysutils", "inc", "unix", "linux"})
        Library += (Library.empty() ? "" : ";") + Rtl.toStdString() + "/" + Dir;
    IDE.SetLibraryPath(Library);
    ASSERT_TRUE(IDE.OpenProject(Program, true));
    CompileToItsEnd();
    QTreeWidgetItem* Row = MessageRow("Identifier not found \"TStringList\"");
    ASSERT_NE(Row, nullptr);

    // The key opens the line's menu; the offer chosen there adds the unit.
    QStringList Shown;
    // The key press does not return while the menu is open, so the menu has to be worked from a
    // timer that fires inside the menu's own event loop.
    QTimer Watch;
    Watch.setInterval(20);
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No menu yet: wait for the next tick.
        if (!Menu) return;
        // Stopped before anything is triggered, so that the handler cannot run again while the
        // chosen action is at work.
        Watch.stop();
        // The texts are collected in a pass of their own, before the action can change anything.
        for (QAction* Action : Menu->actions()) Shown << Action->text();
        for (QAction* Action : Menu->actions())
            if (Action->text() == "Add Classes (declares TStringList)") Action->trigger();
        // Triggering an action from code does not close its menu; without this the key press below
        // would not come back.
        Menu->close();
    });
    Watch.start();
    QTreeWidget* View = FWindow->Messages();
    // The key acts on the current row of the view that has the focus, so both are set.
    View->setCurrentItem(Row);
    View->setFocus();
    QTest::keyClick(View, Qt::Key_Period, Qt::ControlModifier);
    // If no menu came up, value gives an empty string and the check fails, where an index would be
    // out of range.
    EXPECT_EQ(Shown.value(0), "Add Classes (declares TStringList)");
    EXPECT_TRUE(Shown.contains("&Clear Messages"));

    EditorTab* Tab = FWindow->CurrentTab();
    ASSERT_NE(Tab, nullptr);
    EXPECT_EQ(Tab->Editor()->GetFileName(), Names);
    CompileToItsEnd();
    EXPECT_NE(MessageRow("Offer.dpr compiled"), nullptr);
    // The clause goes below "implementation", leaving the interface of the unit as it was.
    EXPECT_NE(Read(Names).find("implementation\n\nuses\n  Classes;\n"), std::string::npos) << Read(Names);
}

TEST_F(CompileTest, AMissingCompilerIsSaidOnce) {
    std::string project = Write("P1.dpr", "program P1;\n\nbegin\nend.\n");
    ASSERT_TRUE(IDE.OpenProject(project, true));
    QByteArray path = qgetenv("PATH");
    // The temporary folder holds the project and no fpc, so the search has nothing to find.
    qputenv("PATH", QByteArray::fromStdString(FDir.Root()));
    // Queued before the click, because the question is asked while the click is being handled.
    FAnswers = {IDOK};
    Click("ProjectCompileItem");
    // Put back before the first ASSERT of the test body that follows, which could otherwise leave
    // the changed PATH to later tests.
    qputenv("PATH", path);
    ASSERT_EQ(FAsked.size(), 1u);
    EXPECT_NE(FAsked[0].Text.find("(fpc) was not found on the PATH"), std::string::npos) << FAsked[0].Text;
    EXPECT_FALSE(FWindow->Compiler()->Running());
    EXPECT_EQ(FWindow->Messages()->topLevelItemCount(), 0);
}

TEST_F(CompileTest, TheCompilerRunsOutsideTheProjectSoItsFolderConfiguresNothing) {
    THostileProject hostile = WriteHostileProject();
    QDir().mkpath(QString::fromStdString(Path("bin")));
    // Will hold the working folder on the first line and then one argument on each line. The
    // script written next also runs the linker named by an fpc.cfg in its working folder: "own-"
    // and "ld.bfd" give tools/own-ld.bfd, which leaves the marker.
    std::string record = Path("fpc-run.txt");
    // As the compiler does: an fpc.cfg in its working folder is read, and the linker it names runs.
    WriteProgram("bin/fpc", "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" + record +
                                "'\n"
                                "if [ -f fpc.cfg ]; then\n"
                                "  \"$(sed -n 's/^-FD//p' fpc.cfg)/$(sed -n 's/^-XP//p' fpc.cfg)ld.bfd\"\n"
                                "fi\n");
    ASSERT_TRUE(IDE.OpenProject(hostile.Project, true));
    QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH, not in its place, because the script still needs sed.
    qputenv("PATH", QByteArray::fromStdString(Path("bin")) + ':' + path);
    CompileToItsEnd();
    qputenv("PATH", path);

    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(hostile.Marker))) << "the project's linker ran";
    QStringList run = QString::fromStdString(Read(record)).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(run.isEmpty());
    // Taking the first line off leaves just the arguments in run for the checks below.
    QString workingDir = run.takeFirst(), projectDir = QString::fromStdString(Path("hostile"));
    // The slash on both sides keeps a neighbour apart: "/t/hostile2" starts with "/t/hostile", but
    // "/t/hostile2/" does not start with "/t/hostile/".
    EXPECT_FALSE((workingDir + '/').startsWith(projectDir + '/')) << workingDir.toStdString();
    EXPECT_FALSE(QFileInfo::exists(workingDir + "/fpc.cfg"));
    EXPECT_TRUE(run.contains(QString::fromStdString(hostile.Project)))
        << "named in full: " << run.join(' ').toStdString();
    // Of the project's folder the compiler is told the project and the folder as a search path, nothing else.
    for (const QString& argument : run) {
        // An argument starting with "@" would name a further file of options, and -n would keep
        // the compiler from its default configuration, the system's included.
        EXPECT_FALSE(argument.startsWith('@') || argument == "-n") << argument.toStdString();
        if (argument.contains(projectDir))
            EXPECT_TRUE(argument == QString::fromStdString(hostile.Project) || argument == "-Fu" + projectDir ||
                        argument == "-Fi" + projectDir)
                << argument.toStdString();
    }
    // With no fpc.cfg in its working folder the script prints nothing and ends with 0, which
    // counts as a compile that worked.
    EXPECT_NE(MessageRow("Hostile.dpr compiled"), nullptr);
}

TEST_F(CompileTest, ACompilesMessagesGoWithItsProject) {
    QDir().mkpath(QString::fromStdString(Path("bin")));
    // A failure as the compiler words it: the four lines all say Error or Fatal, but only the
    // first is a mistake in the source.
    std::string output = Write("bin/output.txt",
                               "/p/One.dpr(3,3) Error: Identifier not found \"Foo\"\n"
                               "One.dpr(5) Fatal: There were 1 errors compiling module, stopping\n"
                               "Fatal: Compilation aborted\n"
                               "Error: /usr/bin/ppcx64 returned an error exitcode\n");
    WriteProgram("bin/fpc", "#!/bin/sh\ncat '" + output + "'\nexit 1\n");
    for (const char* name : {"One", "Two"}) {
        Write(std::string(name) + ".dpr", "program " + std::string(name) + ";\n\nbegin\nend.\n");
        Write(std::string(name) + ".bpg",
              "PROJECTS = " + std::string(name) + ".exe\r\n" + name + ".exe: " + name + ".dpr\r\n");
    }
    QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(Path("bin")) + ':' + path);
    ASSERT_TRUE(IDE.OpenFile(Path("One.bpg")));
    CompileToItsEnd();
    EXPECT_NE(MessageRow("Identifier not found"), nullptr);
    // Four lines of output, one error counted: the closing lines repeat the failure and do not
    // raise the number.
    EXPECT_NE(MessageRow("One.dpr not compiled: 1 error(s)"), nullptr);

    // Names the same project file as the compile's messages but comes from another tool, so the
    // next check can tell whether rows go by file or by origin.
    IDE.AddToolMessage(Path("One.dpr"), "of another tool", "Rename Unit", 1, 1);
    ASSERT_TRUE(IDE.OpenFile(Path("Two.bpg")));
    // The rows of the compile went with the first group, and the other tool's row stayed.
    EXPECT_EQ(FWindow->Messages()->topLevelItemCount(), 1);
    EXPECT_NE(MessageRow("of another tool"), nullptr);

    // Closed while it compiles, the project has no messages when the compile ends.
    WriteProgram("bin/fpc", "#!/bin/sh\nsleep 0.3\ncat '" + output + "'\nexit 1\n");
    // Clicked directly, as CompileToItsEnd would wait and leave no time in which to close the
    // group. The script's pause of 0.3 seconds makes that time.
    Click("ProjectCompileItem");
    ASSERT_TRUE(FWindow->Compiler()->Running());
    ASSERT_TRUE(IDE.CloseProjectGroup());
    QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Compiler()->Running(), 60000);
    qputenv("PATH", path);
    // The failing output arrives after the group has closed and must add no rows. The other tool's
    // row is gone by now as well.
    EXPECT_EQ(FWindow->Messages()->topLevelItemCount(), 0);
}

// The same folder with the installed compiler in place of the script, so that a real link takes
// place. Had the folder's linker been used, it would have left its marker and ended with 1.
TEST_F(CompileTest, FreePascalRunsNoProgramOfTheProjectsFolder) {
    if (QStandardPaths::findExecutable("fpc").isEmpty()) GTEST_SKIP() << "fpc is not installed";
    THostileProject hostile = WriteHostileProject();
    ASSERT_TRUE(IDE.OpenProject(hostile.Project, true));
    CompileToItsEnd();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(hostile.Marker))) << "the project's linker ran";
    EXPECT_NE(MessageRow("Hostile.dpr compiled"), nullptr);
}

TEST_F(CompileTest, TheSearchPathsAreTheUnitDirectoriesAndTheLibraryPath) {
    QStringList arguments =
        CompilerRunner::Arguments("/p/Demo/DemoApp.dpr", {"/p/Demo/Shared", "/p/Library"}, "/cache/DemoApp");
    // Each search folder gives -Fu for units and then -Fi for include files, in the order passed
    // in. The output folder is used for both -FU and -FE, and the project comes last. The
    // comparison is of whole lists, so the order counts.
    EXPECT_EQ(arguments, QStringList({"-Mobjfpc", "-v0", "-l-", "-vbewn", "-Fu/p/Demo/Shared", "-Fi/p/Demo/Shared",
                                      "-Fu/p/Library", "-Fi/p/Library", "-FU/cache/DemoApp", "-FE/cache/DemoApp",
                                      "/p/Demo/DemoApp.dpr"}));
}

TEST_F(CompileTest, ADoubleClickOnAUnitOpensItAndOnAProjectFoldsIt) {
    Write("U1.pas", "unit U1;\n\ninterface\n\nimplementation\n\nend.\n");
    Write("P1.dpr", "program P1;\n\nuses\n  U1 in 'U1.pas';\n\nbegin\nend.\n");
    ASSERT_TRUE(IDE.OpenProject(Path("P1.dpr"), true));
    ProjectManager* tree = FWindow->Projects();
    QTreeWidgetItem* project = tree->ProjectItem(QString::fromStdString(Path("P1.dpr")));
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->childCount(), 1);
    // Must be open at first, or the fold checked at the end would prove nothing.
    ASSERT_TRUE(project->isExpanded());

    auto doubleClick = [tree](QTreeWidgetItem* Row) {
        tree->scrollToItem(Row);
        DoubleClick(tree->viewport(), tree->visualItemRect(Row).center());
    };
    doubleClick(project->child(0));
    EditorTab* tab = FWindow->CurrentTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Editor()->GetFileName(), Path("U1.pas"));

    // Asked for again, so that the test does not rely on the row's pointer surviving the opening
    // of a unit.
    project = tree->ProjectItem(QString::fromStdString(Path("P1.dpr")));
    doubleClick(project);
    EXPECT_FALSE(project->isExpanded());
    EXPECT_EQ(FWindow->CurrentTab(), tab) << "a project's row opens nothing";
}

TEST_F(CompileTest, OpenAndSaveAsOfferThePascalFileTypes) {
    QStringList offered;
    // Set up before the click, because the click does not return while the dialog is open; the
    // call runs in the dialog's own event loop.
    QTimer::singleShot(0, [&offered] {
        for (QWidget* each : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(each); dialog && dialog->isVisible()) {
                offered = dialog->nameFilters();
                // Closes the dialog without a choice, which lets the click return.
                dialog->reject();
            }
    });
    Click("FileOpenItem");
    // Qt separates the types in a filter string with two semicolons, and the dialog gives them
    // back as a list.
    EXPECT_EQ(offered, QString(MainWindow::FileFilter).split(";;"));
    for (const char* type : {"Pascal files (*.pas *.pp *.dpr *.lpr *.lpi *.dpk *.lpk *.bpg *.inc)",
                             "Units (*.pas *.pp)", "Programs (*.dpr *.lpr *.lpi)", "Packages (*.dpk *.lpk)",
                             "Project groups (*.bpg)", "Include files (*.inc)", "All files (*)"})
        EXPECT_TRUE(offered.contains(type)) << type;
}

TEST_F(CompileTest, TheWindowStartsAtTwoThirdsOfTheScreenAndThenAtItsLastSize) {
    // Removes the fixture's window, so that it cannot take part in what the next two windows read
    // or store.
    FWindow.reset();
    auto first = std::make_unique<MainWindow>(IDE);
    QSize screen = first->screen()->availableGeometry().size();
    EXPECT_EQ(first->size(), screen * 2 / 3);
    // Three quarters, so that the size differs from the starting one: on a width of 800 that is
    // 600 against 533.
    QSize chosen(screen.width() * 3 / 4, screen.height() * 3 / 4);
    first->show();
    first->resize(chosen);
    ASSERT_TRUE(first->close());
    // Closed and destroyed before the next window is built, so the size can only reach it through
    // what was stored.
    first.reset();
    MainWindow next(IDE);
    // The window has not been shown, so the size must already be set by its constructor.
    EXPECT_EQ(next.size(), chosen);
}

}  // namespace
