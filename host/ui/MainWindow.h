#pragma once
// The IDE's main window over the host model: the menu bar drawn from the
// model's main menu, source editors in tabs, the project manager and the
// message view, and the status bar.
//
// The window attaches the IDE's own commands to the model's menu items, shows
// the modules the model opens, lets the keys that key bindings registered run
// from anywhere in the window, and does what the IDE does when it is idle:
// the actions' update handlers run, and enabled states and markers follow.

#include "host/model/HostIDE.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <vector>

class BoundKeys;
class CompilerRunner;
class EditorTab;
class MenuBridge;
class MessageView;
class ProjectManager;
class QDockWidget;
class QLabel;
class QProgressBar;
class QShortcut;
class ReopenMenu;
class SearchBar;
class QStackedWidget;
class QTabWidget;
class TMenuItem;
class TModule;
class TSourceEditor;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(THostIDE& Host, QWidget* Parent = nullptr);
    ~MainWindow() override;

    MenuBridge* Menus() const { return FMenus; }
    QTabWidget* Tabs() const { return FTabs; }
    EditorTab* CurrentTab() const;
    EditorTab* TabOf(const TSourceEditor* Editor) const;
    MessageView* Messages() const { return FMessages; }
    ProjectManager* Projects() const { return FProjects; }
    CompilerRunner* Compiler() const { return FCompiler; }
    SearchBar* Search() const { return FSearch; }
    // The file types File | Open and Save As offer.
    static const char* const FileFilter;
    // The keys that key bindings registered, as the window listens for them.
    const std::vector<QShortcut*>& BoundShortcuts() const;
    // Said in Tools | Experts under the list.
    void SetExpertSources(const QString& Text) { FExpertSources = Text; }

    // Opens the file in an editor and, given a line, puts the cursor there;
    // false when it cannot be opened (the IDE has said why).
    bool OpenFileAt(const QString& FileName, int Line = 0, int Column = 0);
    // Closes the tab's module (asking to save it first); a project's or group's
    // source only leaves its tab. False when the user cancelled.
    bool CloseTab(EditorTab* Tab);
    // What the IDE does when idle; runs by itself after input and changes.
    void Idle();

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildWindow();
    void AttachCommands();
    void AttachSearchCommands();
    TMenuItem* Item(const char* Name) const;
    void OnClick(const char* Name, std::function<void()> Command);

    void HostChanged(THostChange What);
    void ModulesChanged();
    EditorTab* ShowTab(TSourceEditor& Editor);
    void ShowFrontEditor();
    void TabChanged();
    void ScheduleIdle();
    void ShowProjectGroup();
    void ActivateProject(const InterfacePtr<IOTAProject>& Project);
    void FollowActiveProject();

    // A unit its project names without its file, found where Find Unit looks; said in the status bar when it is not.
    void OpenUnit(const InterfacePtr<IOTAProject>& Project, const QString& UnitName);
    void NewUnit();
    void Open();
    void OpenProject();
    void Save(bool ChangeName);
    void SaveAll();
    void CloseCurrent();
    void ShowOptions();
    void ShowExperts();
    void ShowDock(QDockWidget* Dock);
    void CompileStarted(const QString& ProjectFile);
    void CompileFinished();
    // The size of the last run, or two thirds of the screen.
    void RestoreSize();
    void SaveSize();
    void CheckFilesOnDisk();

    THostIDE& FHost;
    int FHostObserver = 0;
    MenuBridge* FMenus = nullptr;
    QTabWidget* FTabs = nullptr;
    QStackedWidget* FEditorArea = nullptr;  // the tabs, or a hint while there are none
    QLabel* FNoEditorHint = nullptr;
    SearchBar* FSearch = nullptr;  // under the editors
    MessageView* FMessages = nullptr;
    ProjectManager* FProjects = nullptr;
    QDockWidget* FMessagesDock = nullptr;
    QDockWidget* FProjectsDock = nullptr;
    QLabel* FCursorLabel = nullptr;
    QLabel* FModifiedLabel = nullptr;
    QLabel* FFileLabel = nullptr;
    QLabel* FCompileLabel = nullptr;
    QProgressBar* FCompileBusy = nullptr;
    CompilerRunner* FCompiler = nullptr;
    BoundKeys* FBoundKeys = nullptr;
    ReopenMenu* FReopen = nullptr;
    QString FExpertSources;
    QTimer FIdleTimer;
    bool FCheckingDisk = false;
};
