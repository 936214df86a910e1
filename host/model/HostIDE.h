#pragma once
// The IDE without its window: the one services object behind
// BorlandIDEServices, and the model the window and the tests work with.
//
// Constructing it sets BorlandIDEServices; destroying it unloads the experts,
// closes every module without asking and clears BorlandIDEServices again.
// Everything runs on the main thread, except what the scan thread calls:
// the module list, the current module, the project group with its projects,
// and the environment and project options are safe from any thread.
// Objects handed out live on through their references, but must not be used
// once the IDE is gone.

#include "host/model/ExpertLoader.h"
#include "host/model/IDEMenus.h"
#include "host/model/KeyBindings.h"
#include "host/model/MessageView.h"
#include "host/model/Observers.h"
#include "host/model/Wizards.h"
#include "ide/ToolsAPI.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TActionList;
class TBufferOptions;
class TComponent;
class TEnvironmentOptions;
struct TFileState;
class TImageList;
class TMainMenu;
class TModule;
class TModuleFileEditor;
class TProject;
class TProjectGroup;
class TSourceEditor;

struct THostIDEOptions {
    bool MainMenu = true;  // false: GetMainMenu answers none
    TIDEMenuLayout Menus;
};

// What the window hears of (on the main thread).
enum class THostChange { Modules, FrontEditor, ProjectGroup, Experts };

class THostIDE : public IBorlandIDEServices,
                 public IOTAWizardServices,
                 public IOTAModuleServices,
                 public IOTAEditorServices,
                 public IOTAActionServices,
                 public IOTAServices,
                 public IOTAMessageServices,
                 public IOTAMessageOfferServices,
                 public INTAServices,
                 public IOTAKeyboardServices,
                 public IOTAKeyBindingServices,
                 public ICompilerServices {
public:
    explicit THostIDE(const THostIDEOptions& Options = {});
    ~THostIDE() override;
    THostIDE(const THostIDE&) = delete;
    THostIDE& operator=(const THostIDE&) = delete;

    // The IDE owns itself: references never free it.
    int _AddRef() override { return 1; }
    int _Release() override { return 1; }

    // IOTAWizardServices
    int AddWizard(const InterfacePtr<IOTAWizard>& Wizard) override;
    void RemoveWizard(int Index) override;
    // IOTAModuleServices (any thread)
    InterfacePtr<IOTAModule> CurrentModule() override;
    // The module one of whose files is FileName.
    InterfacePtr<IOTAModule> FindModule(const std::string& FileName) override;
    int GetModuleCount() override;
    InterfacePtr<IOTAModule> GetModule(int Index) override;
    // IOTAEditorServices
    InterfacePtr<IOTAEditBuffer> TopBuffer() override;
    InterfacePtr<IOTAEditView> TopView() override;
    // IOTAActionServices
    // Opens the file (a group opens as OpenProject does) and brings its source
    // editor to the front; false when the file cannot be read, which is shown.
    bool OpenFile(const std::string& FileName) override;
    // A project opens into the current group, or a new one; a group replaces the current one.
    bool OpenProject(const std::string& ProjName, bool NewProjGroup) override;
    // Not part of the tools interface: the IDE's own File | Close.
    bool CloseFile(const std::string& FileName);
    // IOTAServices (any thread)
    InterfacePtr<IOTAEnvironmentOptions> GetEnvironmentOptions() override;
    // ICompilerServices: what the window's side sets (the model knows no installed compiler).
    bool GetUnitSearchPlaces(TUnitSearchPlaces& Places) override;
    void SetUnitSearchPlaces(std::function<bool(TUnitSearchPlaces&)> Provider) {
        FUnitSearchPlaces = std::move(Provider);
    }
    // IOTAMessageServices
    void AddToolMessage(const std::string& FileName, const std::string& MessageStr, const std::string& PrefixStr,
                        int LineNumber, int ColumnNumber) override;
    void ClearToolMessages() override;
    // IOTAMessageOfferServices
    int AddMessageOfferProvider(const InterfacePtr<IOTAMessageOfferProvider>& Provider) override {
        return FMessageView.AddOfferProvider(Provider);
    }
    void RemoveMessageOfferProvider(int Index) override { FMessageView.RemoveOfferProvider(Index); }
    // INTAServices
    TCustomActionList* GetActionList() override;
    TMainMenu* GetMainMenu() override { return FMainMenu.get(); }
    TCustomImageList* GetImageList() override;
    int AddMasked(TBitmap* Image, TColor MaskColor, const std::string& Ident) override;
    // IOTAKeyboardServices, IOTAKeyBindingServices (the latter while a binding binds its keys)
    int AddKeyboardBinding(const InterfacePtr<IOTAKeyboardBinding>& KeyBinding) override;
    void RemoveKeyboardBinding(int Index) override;
    bool AddKeyBinding(const std::vector<TShortCut>& Keys, TKeyBindingProc KeyProc, void* Context, int Flags,
                       const std::string& Keyboard, const std::string& MenuItemName) override;

    // --- Modules
    // The open module of that file, or a new one over it (not brought to the
    // front); raises Exception, saying why, when the file cannot be read.
    InterfacePtr<TModule> OpenModule(const std::string& FileName);
    InterfacePtr<TModule> FindOpenModule(const std::string& FileName);
    // The open module other than Except with a file that is FileName's file, under whatever
    // name (a link, a letter case the file system ignores); none when there is none.
    InterfacePtr<TModule> ModuleHoldingFile(const std::string& FileName, const TModule* Except = nullptr);
    // An open project that lists FileName's file among its modules.
    InterfacePtr<TProject> ProjectListingFile(const std::string& FileName);
    std::vector<InterfacePtr<TModule>> Modules();
    // A new unit, not yet on disk, named UnitN.pas in Dir; it comes to the front.
    InterfacePtr<TModule> NewUnit(const std::string& Dir);
    InterfacePtr<TModuleFileEditor> FrontEditor();
    void SetFrontEditor(TModuleFileEditor* Editor);
    InterfacePtr<TProjectGroup> ProjectGroup();
    InterfacePtr<TProject> ActiveProject();
    // Closes the group and its projects; false when the user cancelled.
    bool CloseProjectGroup();
    bool SaveAll();
    bool CloseAll();
    // Every module follows what other programs did to its files (TModule::CheckFilesOnDisk).
    void CheckFilesOnDisk();
    // Called by a module when it closes and when it was saved under a new name.
    void CloseModule(TModule& Module);
    void ModuleRenamed(TModule& Module, const std::string& OldFileName);

    // --- Options
    const InterfacePtr<TBufferOptions>& BufferOptions() const { return FBufferOptions; }
    std::string LibraryPath();
    void SetLibraryPath(const std::string& Value);
    std::string BrowsingPath();
    void SetBrowsingPath(const std::string& Value);
    // For this process only; the stored option stays as it is.
    void OverrideEnvironmentOption(const std::string& Name, const std::string& Value);
    // $(BDS): the folder above the one holding the executable.
    const std::string& RootDir() const { return FRootDir; }

    // --- Message view, components, keys, wizards, experts
    TMessageView& MessageView() { return FMessageView; }
    TComponent* MainForm() const { return FMainForm.get(); }
    TActionList* ActionList() const { return FActionList.get(); }
    TImageList* ImageList() const { return FImageList.get(); }
    // Runs what the key is bound to: the bound key procedure, or the menu item
    // of the bound name (its action updates first; a disabled one does not
    // run). A failure is shown as the IDE shows exceptions. False when nothing
    // is bound to the key or the item is missing.
    bool PressShortCut(TShortCut Key);
    std::vector<TKeyboardBindingInfo> KeyBindings() const { return FKeyBindings.Bindings(); }
    std::vector<InterfacePtr<IOTAWizard>> Wizards() const { return FWizards.Wizards(); }
    bool LoadExpert(const std::string& FileName);
    // Terminates every expert and releases the wizards and key bindings.
    void UnloadExperts();
    std::vector<TExpertModule> Experts() const { return FExperts.Modules(); }

    int AddObserver(std::function<void(THostChange)> Observer) { return FObservers.Add(std::move(Observer)); }
    void RemoveObserver(int Id) { FObservers.Remove(Id); }

private:
    std::function<bool(TUnitSearchPlaces&)> FUnitSearchPlaces;
    InterfacePtr<TModule> CreateModule(const std::string& FileName);
    // OpenModule and ReadFileBytes, showing why a file cannot be read; none then.
    InterfacePtr<TModule> OpenOrShow(const std::string& FileName);
    std::optional<std::string> ReadOrShow(const std::string& FileName, TFileState* State = nullptr);
    void AddModule(const InterfacePtr<TModule>& Module);
    bool OpenProjectGroup(const std::string& FileName);
    // An .lpg opens as a new group of the projects it lists.
    bool OpenLazarusGroup(const std::string& FileName);
    // The group joins the module list and becomes the IDE's group at once.
    void InstallProjectGroup(const InterfacePtr<TProjectGroup>& Group);
    void ShowSourceEditor(TModule& Module);

    const std::string FRootDir;
    InterfacePtr<TBufferOptions> FBufferOptions;
    InterfacePtr<TEnvironmentOptions> FEnvironmentOptions;

    // Guards the module list, the group and the front editors.
    mutable std::recursive_mutex FLock;
    std::vector<InterfacePtr<TModule>> FModules;
    InterfacePtr<TProjectGroup> FProjectGroup;
    // Editors in the order they were last shown; the last is the front one.
    std::vector<InterfacePtr<TModuleFileEditor>> FShownEditors;

    TMessageView FMessageView;
    std::unique_ptr<TComponent> FMainForm;
    std::unique_ptr<TActionList> FActionList;
    std::unique_ptr<TImageList> FImageList;
    std::unique_ptr<TMainMenu> FMainMenu;
    TKeyBindings FKeyBindings;
    TWizards FWizards;
    TExpertLoader FExperts;
    TObserverList<THostChange> FObservers;
};
