// A small expert module for the loading tests; TEST_EXPERT_MODE picks its
// behaviour: "works", "answers-false", "raises", or "no-entry".
#include "ide/ToolsAPI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"

#include <cstring>

namespace {

// Carries an identity only: Execute does nothing, since the command the tests can watch is the
// action that Start puts in the menu.
class TWorkingWizard : public TNotifierObject, public virtual IOTAWizard {
public:
    std::string GetIDString() override { return "Test.WorkingExpert"; }
    std::string GetName() override { return "Working expert"; }
    TWizardState GetState() override { return 0; }
    void Execute() override {}
};

class TWorkingKeys : public TNotifierObject, public virtual IOTAKeyboardBinding {
public:
    TBindingType GetBindingType() override { return btPartial; }
    std::string GetDisplayName() override { return "Working keys"; }
    std::string GetName() override { return "Test.WorkingKeys"; }
    void BindKeyboard(const InterfacePtr<IOTAKeyBindingServices>& Services) override {
        // Ctrl+J is tied to the menu item by name, so "WorkingCommand" must stay equal to the name
        // that Start gives its TMenuItem.
        Services->AddKeyBinding({ShortCut('J', ssCtrl)}, nullptr, nullptr, 7, "Test.WorkingKeys", "WorkingCommand");
    }
};

// Stays -1 until Start stores what AddWizard returned; Terminate hands that index back.
int WizardIndex = -1;

void Terminate() { IDEService<IOTAWizardServices>()->RemoveWizard(WizardIndex); }

// Marked maybe_unused because the variants that answer false, raise or lack the entry point
// compile without a call to it.
[[maybe_unused]] bool Start(IBorlandIDEServices* Services, TWizardTerminateProc& TerminateProc) {
    auto* Action = new TAction(Application->MainForm());
    Action->SetActionList(IDEService<INTAServices>()->GetActionList());
    Action->SetCaption("Working command");
    Action->OnExecute = [](TObject*) {
        // The message is the visible trace that the command ran.
        IDEService<IOTAMessageServices>()->AddToolMessage("", "working command ran", "Test", 0, 0);
    };
    auto* Item = new TMenuItem(Application);
    Item->SetAction(Action);
    Item->SetName("WorkingCommand");
    IDEService<INTAServices>()->GetMainMenu()->Items()->Items(0)->Add(Item);
    IDEService<IOTAKeyboardServices>()->AddKeyboardBinding(InterfacePtr<IOTAKeyboardBinding>(new TWorkingKeys));
    WizardIndex = Supports<IOTAWizardServices>(Services)->AddWizard(InterfacePtr<IOTAWizard>(new TWorkingWizard));
    // Set once the wizard is registered, so Terminate has a real index to remove.
    TerminateProc = Terminate;
    return true;
}

}  // namespace

#ifndef TEST_EXPERT_NO_ENTRY
// The C linkage keeps the name unmangled and the attribute exports it even under hidden default
// visibility, so it can be looked up by this exact name.
extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(IBorlandIDEServices* Services,
                                                                      TWizardRegisterProc RegisterProc,
                                                                      TWizardTerminateProc& TerminateProc) {
#if defined(TEST_EXPERT_ANSWERS_FALSE)
    // Refuses before anything is registered, and leaves TerminateProc as the caller passed it.
    return false;
#elif defined(TEST_EXPERT_RAISES)
    throw Exception("the expert cannot start here");
#else
    return Start(Services, TerminateProc);
#endif
}
#else
// The library still loads and exports a symbol, but a lookup of INITWIZARD0001 finds nothing.
extern "C" __attribute__((visibility("default"))) bool SomethingElse() { return true; }
#endif
