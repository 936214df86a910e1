/*
 * Sets up and takes down the IDE's model, and passes most service calls on to the member that
 * holds the state concerned: experts, wizards, key bindings, options or messages. The constructor
 * publishes the object in BorlandIDEServices once its components stand, and loaded experts reach
 * it from there. The destructor goes the other way in a fixed order, experts first and the global
 * pointer last. Changes to the experts are announced to the observers, so that a window can follow
 * them.
 */
#include "host/model/HostIDE.h"

#include "host/model/BufferOptions.h"
#include "host/model/EnvironmentOptions.h"
#include "host/model/HostPaths.h"
#include "host/model/Module.h"
#include "host/model/ProjectGroup.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

namespace {

// The register procedure experts are given; they register through the services instead.
bool RegisterWizard(const InterfacePtr<IOTAWizard>& Wizard) {
    // Goes through the global services, so a wizard is accepted only while BorlandIDEServices is
    // set; a negative index from AddWizard counts as a refusal.
    InterfacePtr<IOTAWizardServices> Services = IDEService<IOTAWizardServices>();
    return Services && Services->AddWizard(Wizard) >= 0;
}

}  // namespace

THostIDE::THostIDE(const THostIDEOptions& Options)
    : FRootDir(ExecutableRootDir()),
      FBufferOptions(new TBufferOptions),
      FEnvironmentOptions(new TEnvironmentOptions),
      FMainForm(std::make_unique<TComponent>(nullptr)),
      FActionList(std::make_unique<TActionList>(nullptr)),
      FImageList(std::make_unique<TImageList>(nullptr)) {
    FMainForm->SetName("IDEMainForm");
    FActionList->SetName("IDEActionList");
    FImageList->SetName("IDEImageList");
    // Without this option FMainMenu stays null, which GetMainMenu passes on and PressShortCut has
    // to check.
    if (Options.MainMenu) {
        FMainMenu = std::make_unique<TMainMenu>(nullptr);
        FMainMenu->SetName("IDEMainMenu");
        BuildMainMenu(*FMainMenu, Options.Menus);
    }
    Application->SetMainForm(FMainForm.get());
    BorlandIDEServices = this;
}

THostIDE::~THostIDE() {
    // Comes first so that the experts' terminate procedures run while the modules, the menu and
    // the action list still exist.
    UnloadExperts();
    std::vector<InterfacePtr<TModule>> Closed;
    {
        std::lock_guard Lock(FLock);
        // The list is emptied under the lock, so other threads find no modules from here on.
        // Closed keeps the references, and Detach can then run with this lock released.
        Closed.swap(FModules);
        FProjectGroup.reset();
        FShownEditors.clear();
    }
    for (auto& Module : Closed) Module->Detach();
    Closed.clear();
    // The menu first: its items follow the actions that the main form owns.
    FMainMenu.reset();
    // Must come before the form is freed, or Application would keep a pointer to a dead form. A
    // main form that someone else has set meanwhile is left alone.
    if (Application->MainForm() == FMainForm.get()) Application->SetMainForm(nullptr);
    FMainForm.reset();
    FActionList.reset();
    FImageList.reset();
    // Cleared only when it still points here, so that a services object set later is not lost.
    if (BorlandIDEServices == this) BorlandIDEServices = nullptr;
}

// --- Wizards and experts -----------------------------------------------------

int THostIDE::AddWizard(const InterfacePtr<IOTAWizard>& Wizard) { return FWizards.Add(Wizard); }

void THostIDE::RemoveWizard(int Index) { FWizards.Remove(Index); }

bool THostIDE::LoadExpert(const std::string& FileName) {
    bool Loaded = FExperts.Load(NormalizeFileName(FileName), this, RegisterWizard);
    // Sent after a failed load too, because the loader keeps the failed module with its reason and
    // the list of experts has changed.
    FObservers.Notify(THostChange::Experts);
    return Loaded;
}

void THostIDE::UnloadExperts() {
    // The terminate procedures run before the wizards and key bindings are released. The modules
    // stay mapped afterwards, so code of theirs that the release calls is still there.
    FExperts.Unload();
    FWizards.Clear();
    FKeyBindings.Clear();
    FObservers.Notify(THostChange::Experts);
}

// --- Options ---------------------------------------------------------------

bool THostIDE::GetUnitSearchPlaces(TUnitSearchPlaces& Places) { return FUnitSearchPlaces && FUnitSearchPlaces(Places); }

InterfacePtr<IOTAEnvironmentOptions> THostIDE::GetEnvironmentOptions() {
    return InterfacePtr<IOTAEnvironmentOptions>(FEnvironmentOptions.get());
}

std::string THostIDE::LibraryPath() { return FEnvironmentOptions->GetOptionValue("LibraryPath"); }
void THostIDE::SetLibraryPath(const std::string& Value) { FEnvironmentOptions->SetOptionValue("LibraryPath", Value); }
std::string THostIDE::BrowsingPath() { return FEnvironmentOptions->GetOptionValue("BrowsingPath"); }
void THostIDE::SetBrowsingPath(const std::string& Value) { FEnvironmentOptions->SetOptionValue("BrowsingPath", Value); }
void THostIDE::OverrideEnvironmentOption(const std::string& Name, const std::string& Value) {
    FEnvironmentOptions->OverrideOptionValue(Name, Value);
}

// --- Messages --------------------------------------------------------------

void THostIDE::AddToolMessage(const std::string& FileName, const std::string& MessageStr, const std::string& PrefixStr,
                              int LineNumber, int ColumnNumber) {
    FMessageView.Add({FileName, MessageStr, PrefixStr, LineNumber, ColumnNumber});
}

void THostIDE::ClearToolMessages() { FMessageView.Clear(); }

// --- Components ------------------------------------------------------------

TCustomActionList* THostIDE::GetActionList() { return FActionList.get(); }
TCustomImageList* THostIDE::GetImageList() { return FImageList.get(); }

int THostIDE::AddMasked(TBitmap* Image, TColor MaskColor, const std::string& Ident) {
    return FImageList->AddMasked(Image, MaskColor);
}

// --- Keys ------------------------------------------------------------------

int THostIDE::AddKeyboardBinding(const InterfacePtr<IOTAKeyboardBinding>& KeyBinding) {
    // The binding is handed this object as its services and calls back into AddKeyBinding to bind
    // its keys. The temporary reference cannot free the IDE, as _AddRef and _Release count
    // nothing.
    return FKeyBindings.Add(KeyBinding, InterfacePtr<IOTAKeyBindingServices>(this));
}

void THostIDE::RemoveKeyboardBinding(int Index) { FKeyBindings.Remove(Index); }

bool THostIDE::AddKeyBinding(const std::vector<TShortCut>& Keys, TKeyBindingProc KeyProc, void* Context, int Flags,
                             const std::string& Keyboard, const std::string& MenuItemName) {
    return FKeyBindings.AddKey({Keys, KeyProc, Context, Flags, Keyboard, MenuItemName});
}

bool THostIDE::PressShortCut(TShortCut Key) {
    // Binding is a local copy, so the call below does not depend on the entry staying in the
    // table.
    std::optional<TKeyBinding> Binding = FKeyBindings.Find(Key);
    if (!Binding) return false;
    TMenuItem* Item = nullptr;
    if (!Binding->KeyProc) {
        // The item is looked up by name at each key press, not when the key is bound. With no menu
        // or no such item the key counts as not handled.
        Item = FMainMenu ? FMainMenu->FindItemByName(Binding->MenuItemName) : nullptr;
        if (!Item) return false;
    }
    try {
        if (Binding->KeyProc) {
            Binding->KeyProc(Binding->Context, Key);
        } else {
            Item->Click();
        }
    } catch (const std::exception& E) {
        Application->ShowException(E);
    }
    // True even when the action raised: the key was bound and the failure has been shown, so the
    // caller should not treat the key as free.
    return true;
}
