/*
 * Implements actions and the lists that group them. An action and its list point at each other,
 * and SetActionList changes both sides through the list's AddAction and RemoveAction. Neither owns
 * the other, so each destructor breaks the link. Property setters share one template that reports
 * real changes, while Execute refreshes the action through its update handler before deciding
 * whether to run it.
 */
#include "platform/vcl/ActnList.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

// --- TBasicAction -----------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* Owner) : TComponent(Owner) {}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

// --- TAction --------------------------------------------------------------------

TAction::TAction(TComponent* Owner) : TBasicAction(Owner) {}

// Leaving the list here keeps it from holding a pointer to a destroyed action.
TAction::~TAction() { SetActionList(nullptr); }

bool TAction::Execute() {
    // Must come before the test, because the update handler may change FEnabled.
    Update();
    if (!FEnabled) return false;
    return TBasicAction::Execute();
}

template <class T>
void TAction::SetProperty(T& Field, const T& Value) {
    // Setting an equal value notifies nobody, so update handlers can set properties repeatedly at
    // no cost to observers.
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TAction::SetCaption(const std::string& Value) { SetProperty(FCaption, Value); }
void TAction::SetCategory(const std::string& Value) { SetProperty(FCategory, Value); }
void TAction::SetHint(const std::string& Value) { SetProperty(FHint, Value); }
void TAction::SetImageIndex(int Value) { SetProperty(FImageIndex, Value); }
void TAction::SetEnabled(bool Value) { SetProperty(FEnabled, Value); }
void TAction::SetVisible(bool Value) { SetProperty(FVisible, Value); }
void TAction::SetChecked(bool Value) { SetProperty(FChecked, Value); }
void TAction::SetShortCut(TShortCut Value) { SetProperty(FShortCut, Value); }

void TAction::SetActionList(TCustomActionList* List) {
    if (FActionList == List) return;
    // RemoveAction also clears FActionList, so a null List leaves the action in no list.
    if (FActionList) FActionList->RemoveAction(this);
    if (List) List->AddAction(this);
}

// --- TCustomActionList ------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* Owner) : TComponent(Owner) {}

TCustomActionList::~TCustomActionList() {
    // The actions may outlive the list; without this their destructors would call RemoveAction on
    // a destroyed list.
    for (TAction* action : FActions) action->FActionList = nullptr;
    FActions.clear();
}

TAction* TCustomActionList::Actions(int Index) const {
    if (Index < 0 || Index >= ActionCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FActions[Index];
}

void TCustomActionList::UpdateActions() {
    // An update handler may change the list; each action present at the start is
    // updated once if it is still there.
    std::vector<TAction*> actions = FActions;
    // The copy may hold pointers to actions that a handler has destroyed, so each is looked up in
    // FActions by address before it is used.
    for (TAction* action : actions)
        if (std::find(FActions.begin(), FActions.end(), action) != FActions.end()) action->Update();
}

void TCustomActionList::AddAction(TAction* Action) {
    FActions.push_back(Action);
    // Set before Changed, so that observers find the action and the list agreeing.
    Action->FActionList = this;
    Changed(TChange::Items);
}

void TCustomActionList::RemoveAction(TAction* Action) {
    auto it = std::find(FActions.begin(), FActions.end(), Action);
    if (it == FActions.end()) return;
    FActions.erase(it);
    Action->FActionList = nullptr;
    Changed(TChange::Items);
}
