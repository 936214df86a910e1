#pragma once
// The expert's spine: the wizard entry point, the wizard with its five actions and
// Find Declaration, their menu items and images, and the keyboard binding for four of them.

#include "ide/ToolsAPI.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

#include <memory>
#include <string>

class TActionHandlers;

class TExpert : public TNotifierObject, public virtual IOTAWizard {
public:
    // Builds the actions, images and menu, then the keyboard binding. Raises
    // EAssertionFailed "Assertion failure (uMain)" when the IDE's main menu,
    // its File menu or the item FileClosedFilesItem is missing.
    TExpert();
    ~TExpert() override;

    std::string GetIDString() override;
    std::string GetName() override;
    TWizardState GetState() override;
    void Execute() override;

    // Command handlers, one per action; each body belongs to its command.
    void UnitFinderExecute(TObject* Sender);
    void UnitAdderExecute(TObject* Sender);
    void ProjectFinderExecute(TObject* Sender);
    void RenameUnitExecute(TObject* Sender);
    void ConfigureExecute(TObject* Sender);
    void DeclarationFinderExecute(TObject* Sender);
    // Update handlers: enable Add Unit in a ".pas" or program file editor, Rename
    // Unit for a current ".pas" module.
    void UnitAdderUpdate(TObject* Sender);
    void RenameUnitUpdate(TObject* Sender);
    // Find Declaration adds a unit, so it is enabled as Add Unit is.
    void DeclarationFinderUpdate(TObject* Sender);

private:
    TAction* CreateAction(const std::string& Caption, const std::string& Category, TNotifyEvent ExecuteEvent,
                          TNotifyEvent UpdateEvent);
    TMenuItem* CreateMenuItem(TAction* Action);

    TAction* FAddUnitAction = nullptr;
    TAction* FRenameUnitAction = nullptr;
    TAction* FFindDeclarationAction = nullptr;
    InterfacePtr<IOTAKeyboardBinding> FKeyboardBinding;
    int FMessageOffers = -1;  // the message view's offers of the units that declare a missing identifier
    // The actions stay with the IDE's main form after the wizard is gone; this
    // takes the wizard's handlers off them first.
    std::unique_ptr<TActionHandlers> FHandlers;
};

class TVintrelKeyb : public TNotifierObject, public virtual IOTAKeyboardBinding {
public:
    // Registers itself with the IDE's keyboard services.
    TVintrelKeyb();
    // Removes the binding again, unless Unregister did already.
    ~TVintrelKeyb() override;
    // Removes the binding while the IDE still holds the object, so that the
    // IDE lets it go.
    void Unregister();

    TBindingType GetBindingType() override;
    std::string GetDisplayName() override;
    std::string GetName() override;
    void BindKeyboard(const InterfacePtr<IOTAKeyBindingServices>& BindingServices) override;

private:
    int FBindingIndex = -1;
};

// The index AddWizard returned; TerminateWizard removes the wizard by it.
extern int WizardIndex;
void TerminateWizard();

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(IBorlandIDEServices* Services,
                                                                      TWizardRegisterProc RegisterProc,
                                                                      TWizardTerminateProc& Terminate);
