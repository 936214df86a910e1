/*
 * Ties the host model to the widgets in both directions. Menu items run the commands here, and the
 * model's changes come back through HostChanged, which updates the tabs, the project manager or
 * the bound keys. Input and changes call ScheduleIdle, and one turn of a timer then runs Idle,
 * which works out enabled states, tab titles and the status bar afresh from the model. The
 * constructor's order counts: widgets and menu bridge first, then commands and bound keys, and the
 * host's observer once what it touches exists.
 */
#include "host/ui/MainWindow.h"

#include "host/model/IDEMenus.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "host/model/SourceEditor.h"
#include "host/model/UnitSearch.h"
#include "host/ui/BoundKeys.h"
#include "host/ui/CompilerRunner.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/EditorTab.h"
#include "host/ui/ExpertsDialog.h"
#include "host/ui/MenuBridge.h"
#include "host/ui/MessageView.h"
#include "host/ui/OptionsDialog.h"
#include "host/ui/ProjectManager.h"
#include "host/ui/ReopenMenu.h"
#include "host/ui/SearchBar.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Keys.h"
#include "platform/vcl/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The model's strings are read as UTF-8, by their length and not up to a first zero byte.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

constexpr const char* WindowKey = "\\Software\\Tolvane IDE\\Window";

// A project's or a group's source: closing its tab leaves the project open.
bool IsProjectModule(const TModule* Module) {
    // A null Module gives false, as a dynamic_cast of null is null.
    return dynamic_cast<const TProject*>(Module) || dynamic_cast<const TProjectGroup*>(Module);
}
}  // namespace

const char* const MainWindow::FileFilter =
    "Pascal files (*.pas *.pp *.dpr *.lpr *.lpi *.dpk *.lpk *.bpg *.inc);;Units (*.pas *.pp);;"
    "Programs (*.dpr *.lpr *.lpi);;Packages (*.dpk *.lpk);;Project groups (*.bpg);;Include files (*.inc);;"
    "All files (*)";

MainWindow::MainWindow(THostIDE& Host, QWidget* Parent) : QMainWindow(Parent), FHost(Host) {
    Application->FileFilter = FileFilter;
    BuildWindow();
    AttachCommands();
    AttachSearchCommands();
    // Single shot with no interval: it fires once when the event loop comes round, after the event
    // that started it has been handled.
    FIdleTimer.setSingleShot(true);
    FIdleTimer.setInterval(0);
    connect(&FIdleTimer, &QTimer::timeout, this, &MainWindow::Idle);
    FBoundKeys = new BoundKeys(FHost, this);
    connect(FBoundKeys, &BoundKeys::Pressed, this, &MainWindow::ScheduleIdle);
    // Set after FBoundKeys is made, because the function uses it without a check. FMenus is null
    // when the host has no main menu.
    if (FMenus) FMenus->SetKeyText([this](TMenuItem* Item) { return FBoundKeys->KeyText(Item); });
    FReopen = new ReopenMenu(
        FHost, [this](const std::string& FileName) { return OpenFileAt(Q(FileName)); }, this);
    // HostChanged uses the tabs, the project manager and FBoundKeys unchecked, so the observer is
    // added after them.
    FHostObserver = FHost.AddObserver([this](THostChange What) { HostChanged(What); });
    // Installed on the application, so the filter also sees events of dialogs and child widgets,
    // not just the window's own.
    qApp->installEventFilter(this);
    // The host may have opened modules or a group before it had this observer; these calls show
    // what is already there. The last one builds the bound keys and schedules the first Idle.
    ModulesChanged();
    ShowFrontEditor();
    ShowProjectGroup();
    HostChanged(THostChange::Experts);
}

MainWindow::~MainWindow() {
    // Filter and observer both lead back to this window, so they are taken away before its parts
    // are destroyed.
    qApp->removeEventFilter(this);
    FHost.RemoveObserver(FHostObserver);
    // Before the window's parts go: the reopen items call back into the window.
    delete FReopen;
}

const std::vector<QShortcut*>& MainWindow::BoundShortcuts() const { return FBoundKeys->Shortcuts(); }

// --- Building ------------------------------------------------------------------------

void MainWindow::BuildWindow() {
    setWindowTitle(Q(Application->Title()));
    RestoreSize();

    FTabs = new QTabWidget;
    FTabs->setDocumentMode(true);
    FTabs->setTabsClosable(true);
    FTabs->setMovable(true);
    // The tab is looked up by its index at the click, since tabs can be moved. A page that is no
    // EditorTab becomes null, which CloseTab accepts.
    connect(FTabs, &QTabWidget::tabCloseRequested, this,
            [this](int Index) { CloseTab(qobject_cast<EditorTab*>(FTabs->widget(Index))); });
    connect(FTabs, &QTabWidget::currentChanged, this, &MainWindow::TabChanged);
    FNoEditorHint = new QLabel(tr("Open a file with File | Open..., or double-click a module in the Project Manager."));
    FNoEditorHint->setAlignment(Qt::AlignCenter);
    FNoEditorHint->setEnabled(false);
    FEditorArea = new QStackedWidget;
    // A stacked widget shows the first page it is given, so the hint stands here until TabChanged
    // chooses the tabs.
    FEditorArea->addWidget(FNoEditorHint);
    FEditorArea->addWidget(FTabs);
    // The search bar gets a function and not a tab, so it works on whichever tab is in front when
    // it asks.
    FSearch = new SearchBar([this] { return CurrentTab(); });
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(FEditorArea, 1);
    column->addWidget(FSearch);
    setCentralWidget(central);

    FProjects = new ProjectManager;
    FProjectsDock = new QDockWidget(tr("Project Manager"), this);
    FProjectsDock->setObjectName("ProjectManagerDock");
    FProjectsDock->setWidget(FProjects);
    addDockWidget(Qt::RightDockWidgetArea, FProjectsDock);
    connect(FProjects, &ProjectManager::OpenRequested, this, [this](const QString& FileName) { OpenFileAt(FileName); });
    connect(FProjects, &ProjectManager::ActivateRequested, this, &MainWindow::ActivateProject);
    connect(FProjects, &ProjectManager::UnitRequested, this, &MainWindow::OpenUnit);

    FMessages = new MessageView(FHost.MessageView());
    FMessagesDock = new QDockWidget(tr("Messages"), this);
    FMessagesDock->setObjectName("MessagesDock");
    FMessagesDock->setWidget(FMessages);
    addDockWidget(Qt::BottomDockWidgetArea, FMessagesDock);
    connect(FMessages, &MessageView::OpenRequested, this, &MainWindow::OpenFileAt);
    resizeDocks({FProjectsDock}, {260}, Qt::Horizontal);
    resizeDocks({FMessagesDock}, {150}, Qt::Vertical);

    FFileLabel = new QLabel;
    FModifiedLabel = new QLabel;
    FCursorLabel = new QLabel;
    statusBar()->addWidget(FCursorLabel);
    statusBar()->addWidget(FModifiedLabel);
    // The stretch of 1 gives the file name the room the cursor and modified labels leave.
    statusBar()->addWidget(FFileLabel, 1);
    FCompileLabel = new QLabel;
    FCompileBusy = new QProgressBar;
    FCompileBusy->setRange(0, 0);  // no end known: it only shows that the compiler runs
    FCompileBusy->setMaximumWidth(120);
    FCompileBusy->hide();
    statusBar()->addPermanentWidget(FCompileLabel);
    statusBar()->addPermanentWidget(FCompileBusy);
    FCompiler = new CompilerRunner(FHost, this);
    connect(FCompiler, &CompilerRunner::Started, this, &MainWindow::CompileStarted);
    connect(FCompiler, &CompilerRunner::Finished, this, &MainWindow::CompileFinished);

    // Comes before AttachCommands in the constructor. Without a main menu FMenus stays null, and
    // its users in this class test for that.
    if (TMainMenu* menu = FHost.GetMainMenu()) FMenus = new MenuBridge(menu, FHost.GetImageList(), menuBar(), this);
}

// Null without a main menu as well as for an unknown name; OnClick and Idle skip the item in both
// cases.
TMenuItem* MainWindow::Item(const char* Name) const {
    TMainMenu* menu = FHost.GetMainMenu();
    return menu ? menu->FindItemByName(Name) : nullptr;
}

// Replaces the handler the item had. The sender is dropped, because the commands find their tab or
// project themselves when they run.
void MainWindow::OnClick(const char* Name, std::function<void()> Command) {
    if (TMenuItem* item = Item(Name)) item->OnClick = [Command = std::move(Command)](TObject*) { Command(); };
}

void MainWindow::AttachCommands() {
    if (!FHost.GetMainMenu()) return;
    // An item whose table entry has no short-cut keeps the one it already has.
    for (const TIDEMenu& Menu : IDEMenus())
        for (const TIDEMenuItem& Spec : Menu.Items)
            if (TMenuItem* item = Item(Spec.Name); item && Spec.ShortCut) item->SetShortCut(Spec.ShortCut);

    OnClick(IDEMenuNames::FileNewUnit, [this] { NewUnit(); });
    OnClick(IDEMenuNames::FileOpen, [this] { Open(); });
    OnClick(IDEMenuNames::FileOpenProject, [this] { OpenProject(); });
    OnClick(IDEMenuNames::FileSave, [this] { Save(false); });
    OnClick(IDEMenuNames::FileSaveAs, [this] { Save(true); });
    OnClick(IDEMenuNames::FileSaveAll, [this] { SaveAll(); });
    OnClick(IDEMenuNames::FileClose, [this] { CloseCurrent(); });
    // Goes through closeEvent, so File | Exit asks about modified modules just as closing the
    // window does.
    OnClick(IDEMenuNames::FileExit, [this] { close(); });
    // The tab is tested again at the click: enabled states are refreshed at idle and may lag
    // behind the last tab's closing.
    OnClick(IDEMenuNames::EditUndo, [this] {
        if (EditorTab* tab = CurrentTab()) tab->Undo();
    });
    OnClick(IDEMenuNames::EditRedo, [this] {
        if (EditorTab* tab = CurrentTab()) tab->Redo();
    });
    OnClick(IDEMenuNames::EditCut, [this] {
        if (EditorTab* tab = CurrentTab()) tab->cut();
    });
    OnClick(IDEMenuNames::EditCopy, [this] {
        if (EditorTab* tab = CurrentTab()) tab->copy();
    });
    OnClick(IDEMenuNames::EditPaste, [this] {
        if (EditorTab* tab = CurrentTab()) tab->paste();
    });
    OnClick(IDEMenuNames::ViewProjectManager, [this] { ShowDock(FProjectsDock); });
    OnClick(IDEMenuNames::ViewMessages, [this] { ShowDock(FMessagesDock); });
    OnClick(IDEMenuNames::ProjectCompile, [this] { FCompiler->Compile(); });
    OnClick(IDEMenuNames::ToolsEnvironmentOptions, [this] { ShowOptions(); });
    OnClick(IDEMenuNames::ToolsExperts, [this] { ShowExperts(); });
}

void MainWindow::AttachSearchCommands() {
    OnClick(IDEMenuNames::SearchFind, [this] { FSearch->ShowFind(); });
    OnClick(IDEMenuNames::SearchFindNext, [this] { FSearch->FindNext(); });
    OnClick(IDEMenuNames::SearchReplace, [this] { FSearch->ShowReplace(); });
    OnClick(IDEMenuNames::SearchGoToLine, [this] { FSearch->ShowGoToLine(); });
}

// --- Following the model --------------------------------------------------------------

void MainWindow::HostChanged(THostChange What) {
    switch (What) {
        case THostChange::Modules:
            ModulesChanged();
            break;
        case THostChange::FrontEditor:
            ShowFrontEditor();
            break;
        // A changed group may bring another active project, so the current folder has to move
        // along with the tree and the title.
        case THostChange::ProjectGroup:
            ShowProjectGroup();
            FollowActiveProject();
            break;
        case THostChange::Experts:
            // The keys are rebuilt first, because the menu's key texts are read from FBoundKeys.
            FBoundKeys->Rebuild();
            if (FMenus) FMenus->RefreshKeyTexts();
            break;
    }
    ScheduleIdle();
}

void MainWindow::ModulesChanged() {
    // One copy of the list serves both halves: first the tabs of closed modules go, then open
    // modules without a tab get one.
    std::vector<InterfacePtr<TModule>> open = FHost.Modules();
    auto isOpen = [&open](const TModule* Module) {
        return std::any_of(open.begin(), open.end(), [Module](const auto& Each) { return Each.get() == Module; });
    };
    // Runs from the last tab to the first, because removing one shifts those after it: with tab 1
    // of 0, 1, 2 gone, the old tab 2 becomes 1 and a forward loop would pass over it.
    for (int i = FTabs->count() - 1; i >= 0; --i) {
        auto* tab = qobject_cast<EditorTab*>(FTabs->widget(i));
        // Compared by address, not by name. A project's source tab stays too while its project is
        // open, though the loop below makes none for it.
        if (tab && !isOpen(tab->Editor()->Module())) {
            FTabs->removeTab(i);
            // removeTab does not delete the page. Deletion waits for the event loop, since this
            // can run inside a signal that the tab or its close button started.
            tab->deleteLater();
        }
    }
    // Every open unit has a tab, also one an expert opened without showing it,
    // so that nothing modified stays out of sight.
    for (const InterfacePtr<TModule>& module : open)
        if (!IsProjectModule(module.get())) ShowTab(module->SourceEditor());
    if (FReopen) FReopen->ModulesChanged();
    ShowProjectGroup();
}

EditorTab* MainWindow::ShowTab(TSourceEditor& Editor) {
    // One tab for each editor: asking again gives back the one that is there. It is not brought to
    // the front; callers that want that do it themselves.
    if (EditorTab* tab = TabOf(&Editor)) return tab;
    auto* tab = new EditorTab(InterfacePtr<TSourceEditor>(&Editor));
    connect(tab, &EditorTab::CursorMoved, this, &MainWindow::ScheduleIdle);
    connect(tab, &EditorTab::BufferChanged, this, &MainWindow::ScheduleIdle);
    // The first tab added to an empty tab widget becomes current at once, so TabChanged can run
    // before this returns.
    FTabs->addTab(tab, QFileInfo(Q(Editor.GetFileName())).fileName());
    return tab;
}

// Null while there are no tabs; callers test for it.
EditorTab* MainWindow::CurrentTab() const { return qobject_cast<EditorTab*>(FTabs->currentWidget()); }

EditorTab* MainWindow::TabOf(const TSourceEditor* Editor) const {
    for (int i = 0; i < FTabs->count(); ++i)
        if (auto* tab = qobject_cast<EditorTab*>(FTabs->widget(i)); tab && tab->Editor() == Editor) return tab;
    return nullptr;
}

void MainWindow::ShowFrontEditor() {
    InterfacePtr<TModuleFileEditor> front = FHost.FrontEditor();
    if (!front || !front->Module()) return;
    // A form file has no text to show here; its unit's source stands for it.
    auto* source = dynamic_cast<TSourceEditor*>(front.get());
    // A project's source also gets its tab this way, when its editor comes to the front.
    if (!source) source = &front->Module()->SourceEditor();
    EditorTab* tab = ShowTab(*source);
    // This test and the one in TabChanged end the round between model and tabs: once both name the
    // same editor, neither side sets the other again.
    if (FTabs->currentWidget() != tab) FTabs->setCurrentWidget(tab);
    // The focus moves only while this window is the active one, so a change made from a dialog
    // does not pull it away.
    if (isActiveWindow()) tab->setFocus();
}

void MainWindow::TabChanged() {
    // currentChanged also comes when the last tab goes, and that is what brings the hint back.
    FEditorArea->setCurrentWidget(FTabs->count() > 0 ? static_cast<QWidget*>(FTabs) : FNoEditorHint);
    EditorTab* tab = CurrentTab();
    // With no tab left the host's front editor is not touched from here.
    if (tab && FHost.FrontEditor().get() != tab->Editor()) FHost.SetFrontEditor(tab->Editor());
    ScheduleIdle();
}

bool MainWindow::CloseTab(EditorTab* Tab) {
    // Nothing to close counts as closed, so File | Close without a tab does no harm.
    if (!Tab) return true;
    TModule* module = Tab->Editor()->Module();
    // The module is closed only if the host still has this very one open under its name; otherwise
    // just the tab goes. After a successful Close the tab is removed by ModulesChanged, not here,
    // and after a Cancel it stays.
    if (module && !IsProjectModule(module) && FHost.FindOpenModule(module->GetFileName()).get() == module)
        return module->Close();
    FTabs->removeTab(FTabs->indexOf(Tab));
    Tab->deleteLater();
    return true;
}

void MainWindow::ShowProjectGroup() {
    // Without a group this passes an empty pointer, and the title is the application's alone.
    FProjects->ShowGroup(InterfacePtr<IOTAProjectGroup>(FHost.ProjectGroup().get()));
    InterfacePtr<TProjectGroup> group = FHost.ProjectGroup();
    QString title = Q(Application->Title());
    // Only the last extension is cut: Shop.v2.bpg adds " - Shop.v2".
    if (group) title += " - " + QFileInfo(Q(group->GetFileName())).completeBaseName();
    setWindowTitle(title);
}

void MainWindow::ActivateProject(const InterfacePtr<IOTAProject>& Project) {
    InterfacePtr<TProjectGroup> group = FHost.ProjectGroup();
    if (!group) return;
    // The steps of the ProjectGroup notice follow here as well, so tree, title and current folder
    // are right on return even if the group sends none.
    group->SetActiveProject(Project);
    ShowProjectGroup();
    FollowActiveProject();
    ScheduleIdle();
}

// The active project's folder is the current one, so that the relative
// folders of its options mean folders beside it, as they do for its compiler.
void MainWindow::FollowActiveProject() {
    // Without an active project the current folder stays as it was.
    if (InterfacePtr<TProject> project = FHost.ActiveProject())
        QDir::setCurrent(QFileInfo(Q(project->GetFileName())).absolutePath());
}

bool MainWindow::eventFilter(QObject* Watched, QEvent* Event) {
    // The filter just takes note and passes the event on. It sees a key before the widget does,
    // but Idle runs from the timer, after the key has done its work.
    switch (Event->type()) {
        case QEvent::ApplicationActivate:
            // After the event: the reload question must not be asked from inside it.
            if (!FCheckingDisk) QTimer::singleShot(0, this, &MainWindow::CheckFilesOnDisk);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
            ScheduleIdle();
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// --- Idle -------------------------------------------------------------------------------

void MainWindow::ScheduleIdle() {
    // A turn already waiting is not started again, so a burst of changes costs one Idle.
    if (!FIdleTimer.isActive()) FIdleTimer.start();
}

void MainWindow::Idle() {
    // Idle may also be called directly; the waiting turn is then dropped, as this run does its
    // work. A ScheduleIdle made further down starts a new one.
    FIdleTimer.stop();
    if (TCustomActionList* actions = FHost.GetActionList()) {
        // Update handlers may be an expert's code. Whatever they throw is reported here, so that
        // it does not pass through Qt's event loop and the rest of the refresh still runs.
        try {
            actions->UpdateActions();
        } catch (...) {
            Application->HandleException();
        }
    }
    EditorTab* tab = CurrentTab();
    // Runs after the actions' handlers, so for the items named below the states set here are the
    // ones that stand.
    auto enable = [this](const char* Name, bool Enabled) {
        if (TMenuItem* item = Item(Name)) item->SetEnabled(Enabled);
    };
    bool selection = tab && tab->textCursor().hasSelection();
    enable(IDEMenuNames::FileSave, tab);
    enable(IDEMenuNames::FileSaveAs, tab);
    enable(IDEMenuNames::FileClose, tab);
    // Goes by the number of open modules, not by whether one is modified.
    enable(IDEMenuNames::FileSaveAll, FHost.GetModuleCount() > 0);
    enable(IDEMenuNames::EditUndo, tab && tab->Editor()->EditText().CanUndo());
    enable(IDEMenuNames::EditRedo, tab && tab->Editor()->EditText().CanRedo());
    enable(IDEMenuNames::EditCut, selection);
    enable(IDEMenuNames::EditCopy, selection);
    enable(IDEMenuNames::EditPaste, tab);
    for (const char* name : {IDEMenuNames::SearchFind, IDEMenuNames::SearchFindNext, IDEMenuNames::SearchReplace,
                             IDEMenuNames::SearchGoToLine})
        enable(name, tab);
    // CompileStarted and CompileFinished both schedule an Idle, so the item goes off while the
    // compiler runs and comes back after it.
    enable(IDEMenuNames::ProjectCompile, FHost.ActiveProject() && !FCompiler->Running());

    // Goes through the tabs behind the front one too, since a module can be modified or renamed
    // without being shown. A modified Unit1.pas reads "Unit1.pas *" until it is saved.
    for (int i = 0; i < FTabs->count(); ++i) {
        auto* each = qobject_cast<EditorTab*>(FTabs->widget(i));
        if (!each) continue;
        QString fileName = Q(each->Editor()->GetFileName());
        QString title = QFileInfo(fileName).fileName();
        if (each->Editor()->GetModified()) title += " *";
        // Idle runs after nearly any input; an unchanged title is left alone to spare the tab bar
        // a new layout.
        if (FTabs->tabText(i) != title) FTabs->setTabText(i, title);
        FTabs->setTabToolTip(i, fileName);
    }
    FCursorLabel->setText(tab ? tr("Line %1, Col %2").arg(tab->CursorLine()).arg(tab->CursorColumn()) : QString());
    FModifiedLabel->setText(tab && tab->Editor()->GetModified() ? tr("Modified") : QString());
    FFileLabel->setText(tab ? Q(tab->Editor()->GetFileName()) : QString());
    // A project's entries follow its text, which an expert may have changed.
    ShowProjectGroup();
    // Comes after ShowProjectGroup, so that it works on the group just shown. Without a tab it
    // gets an empty name.
    FProjects->Follow(tab ? Q(tab->Editor()->GetFileName()) : QString());
}

// Another program may have changed the open files while the IDE was in the background.
void MainWindow::CheckFilesOnDisk() {
    // A dialog may be in the middle of a command over the buffers; the next return or save looks instead.
    if (FCheckingDisk || QApplication::activeModalWidget()) return;
    // The question takes the focus and gives it back, which would ask again.
    FCheckingDisk = true;
    // Nothing may leave this function before the flag is cleared: were it to stay set, the disk
    // would not be looked at again in this run.
    try {
        FHost.CheckFilesOnDisk();
    } catch (...) {
        Application->HandleException();
    }
    FCheckingDisk = false;
    ScheduleIdle();
}

// --- Commands ---------------------------------------------------------------------------

bool MainWindow::OpenFileAt(const QString& FileName, int Line, int Column) {
    // Taken as absolute now: opening a group makes its active project's folder the current one.
    std::string name = QFileInfo(FileName).absoluteFilePath().toStdString();
    if (!FHost.OpenFile(name)) return false;
    // Found again under the same absolute name, since OpenFile only tells whether it worked.
    InterfacePtr<TModule> module = FHost.FindOpenModule(name);
    if (!module) return false;
    // A group shows in the project manager, not in an editor.
    if (dynamic_cast<TProjectGroup*>(module.get())) return true;
    EditorTab* tab = ShowTab(module->SourceEditor());
    // Making the tab current runs TabChanged, which makes its editor the host's front one.
    FTabs->setCurrentWidget(tab);
    if (Line > 0) tab->SetCursor(Line, std::max(Column, 1));
    tab->setFocus();
    return true;
}

void MainWindow::OpenUnit(const InterfacePtr<IOTAProject>& Project, const QString& UnitName) {
    std::string fileName = FindUnitFile(FHost, *Project, UnitName.toStdString());
    if (!fileName.empty()) {
        OpenFileAt(Q(fileName));
        return;
    }
    // The message names the files that were looked for, the unit's name with each source
    // extension, and stays for ten seconds.
    QStringList files;
    for (const std::string& extension : UnitSourceExtensions) files << UnitName + Q(extension);
    statusBar()->showMessage(
        tr("Unit %1 not found: no %2 in %3's folder, the library path, the browsing path or "
           "its unit folders")
            .arg(UnitName, files.join(tr(" or ")), QFileInfo(Q(Project->GetFileName())).fileName()),
        10000);
}

void MainWindow::NewUnit() {
    InterfacePtr<TProject> project = FHost.ActiveProject();
    // The new unit goes beside the active project's file or, without a project, into the current
    // folder.
    FHost.NewUnit(project ? ExtractFileDir(project->GetFileName()) : QDir::currentPath().toStdString());
}

void MainWindow::Open() {
    std::string fileName;
    if (!Application->PromptForFileName(fileName, "Open", false)) return;
    OpenFileAt(Q(fileName));
}

void MainWindow::OpenProject() {
    std::string fileName;
    if (!Application->PromptForFileName(fileName, "Open Project", false)) return;
    FHost.OpenProject(fileName, true);
}

// Saves the whole module of the front tab. Idle is scheduled whether or not the save went through,
// so the tab's title and marker show what came of it.
void MainWindow::Save(bool ChangeName) {
    EditorTab* tab = CurrentTab();
    TModule* module = tab ? tab->Editor()->Module() : nullptr;
    // A new unit that was never saved is given its name the first time.
    if (module) module->Save(ChangeName || !FileExists(module->GetFileName()), true);
    ScheduleIdle();
}

void MainWindow::SaveAll() {
    FHost.SaveAll();
    ScheduleIdle();
}

void MainWindow::CloseCurrent() { CloseTab(CurrentTab()); }

void MainWindow::ShowOptions() {
    OptionsDialog dialog(FHost.GetEnvironmentOptions(), Q(FHost.RootDir()), this, Q(DefaultsOrigin(FHost.RootDir())));
    dialog.exec();
}

void MainWindow::ShowExperts() {
    ExpertsDialog dialog(FHost.Experts(), FHost.Wizards(), FExpertSources, this);
    dialog.exec();
}

void MainWindow::ShowDock(QDockWidget* Dock) {
    // show brings back a dock the user closed; raise brings forward one that lies tabbed behind
    // another.
    Dock->show();
    Dock->raise();
}

void MainWindow::CompileStarted(const QString& ProjectFile) {
    FCompileLabel->setText(tr("Compiling %1...").arg(QFileInfo(ProjectFile).fileName()));
    FCompileBusy->show();
    ShowDock(FMessagesDock);
    ScheduleIdle();
}

void MainWindow::CompileFinished() {
    FCompileLabel->clear();
    FCompileBusy->hide();
    ScheduleIdle();
}

void MainWindow::RestoreSize() {
    QSize size;
    try {
        TRegistry registry(KEY_READ);
        // Width and height count only together. If one is missing, size stays invalid and the
        // default below is taken.
        if (registry.OpenKeyReadOnly(WindowKey) && registry.ValueExists("Width") && registry.ValueExists("Height"))
            size = QSize(registry.ReadInteger("Width"), registry.ReadInteger("Height"));
    } catch (const ERegistryException&) {
        // The window's size is a convenience; a settings file that cannot be read is told once, at start.
    }
    QRect screen = this->screen()->availableGeometry();
    // On 1920 by 1080 the default is 1280 by 720. A kept size of 150 by 900 is refused as a whole,
    // not widened.
    if (!size.isValid() || size.width() < 200 || size.height() < 200) size = screen.size() * 2 / 3;
    // A size kept from a larger screen is cut to this one: 2560 by 1440 becomes 1920 by 1080
    // there.
    resize(size.boundedTo(screen.size()));
}

void MainWindow::SaveSize() {
    // A maximized or full-screen size is not written, so the next run starts with the last
    // ordinary size kept.
    if (isMaximized() || isFullScreen()) return;
    try {
        TRegistry registry;
        // The true lets the key be created when it is not there yet.
        if (!registry.OpenKey(WindowKey, true)) return;
        registry.WriteInteger("Width", width());
        registry.WriteInteger("Height", height());
    } catch (const ERegistryException&) {
        // Not kept for the next run, as the closed files are not.
    }
}

void MainWindow::closeEvent(QCloseEvent* Event) {
    // Every module is asked for; a Cancel keeps the IDE open with nothing lost.
    if (FHost.CloseAll()) {
        // Kept only once the modules are closed. SaveSize deals with registry errors itself, so
        // they do not stop the window from closing.
        SaveSize();
        Event->accept();
    } else {
        Event->ignore();
    }
}
