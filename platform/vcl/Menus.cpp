/*
 * Builds trees of menu items, keeps items in step with their actions and converts short-cuts
 * between text and a 16-bit code. A TMenu holds a root TMenuItem; Insert and Delete, which Add and
 * Remove go through, keep the parent pointer and the parent's list in agreement. Setters and
 * ActionChanged store values through Assign and call Changed only on a difference. SetAction ties
 * an item to an action by a change observer and a free notification, which UnbindAction undoes
 * together.
 */
#include "platform/vcl/Menus.h"

#include "platform/vcl/Keys.h"

#include <algorithm>

EMenuError::~EMenuError() = default;

// --- Short-cuts and hot keys ----------------------------------------------------------

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
    // The key must stay below the modifier bits: Ctrl with 'U' (0x55) gives 0x4055.
    if (Key > 0xFF) return scNone;
    TShortCut result = Key;
    if (Shift.Contains(ssShift)) result |= scShift;
    if (Shift.Contains(ssCtrl)) result |= scCtrl;
    if (Shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift) {
    Key = ShortCut & ~(scShift | scCtrl | scAlt);
    unsigned bits = 0;
    if (ShortCut & scShift) bits |= ssShift;
    if (ShortCut & scCtrl) bits |= ssCtrl;
    if (ShortCut & scAlt) bits |= ssAlt;
    Shift = TShiftState::FromBits(bits);
}

namespace {
std::string KeyName(uint16_t Key) {
    switch (Key) {
        case VK_BACK:
            return "BkSp";
        case VK_TAB:
            return "Tab";
        case VK_RETURN:
            return "Enter";
        case VK_ESCAPE:
            return "Esc";
        case VK_SPACE:
            return "Space";
        case VK_PRIOR:
            return "PgUp";
        case VK_NEXT:
            return "PgDn";
        case VK_END:
            return "End";
        case VK_HOME:
            return "Home";
        case VK_LEFT:
            return "Left";
        case VK_UP:
            return "Up";
        case VK_RIGHT:
            return "Right";
        case VK_DOWN:
            return "Down";
        case VK_INSERT:
            return "Ins";
        case VK_DELETE:
            return "Del";
        default:
            break;
    }
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, char(Key));
    if (Key >= VK_F1 && Key <= VK_F12) return "F" + std::to_string(Key - VK_F1 + 1);
    return "";
}
}  // namespace

std::string ShortCutToText(TShortCut ShortCut) {
    uint16_t key;
    TShiftState shift;
    ShortCutToKey(ShortCut, key, shift);
    std::string name = KeyName(key);
    if (name.empty()) return "";
    std::string prefix;
    if (shift.Contains(ssShift)) prefix += "Shift+";
    if (shift.Contains(ssCtrl)) prefix += "Ctrl+";
    if (shift.Contains(ssAlt)) prefix += "Alt+";
    return prefix + name;
}

TShortCut TextToShortCut(const std::string& Text) {
    std::string rest = Text;
    TShortCut modifiers = 0;
    // Repeats until a pass strips nothing, so prefixes may come in any order: "Alt+Ctrl+U" loses
    // "Alt+" in the first pass and "Ctrl+" in the second, and ends as 0xC055.
    for (bool found = true; found;) {
        found = false;
        for (auto [name, bit] :
             {std::pair<const char*, TShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
            std::string n = name;
            if (rest.size() > n.size() && StartsText(n, rest)) {
                modifiers |= bit;
                rest.erase(0, n.size());
                found = true;
            }
        }
    }
    for (uint16_t key = 1; key <= 0xFF; ++key)
        if (SameText(KeyName(key), rest)) return TShortCut(key | modifiers);
    return scNone;
}

std::string StripHotkey(const std::string& Text) {
    std::string result;
    result.reserve(Text.size());
    // A pair yields one '&' and its second half is skipped; a single '&' is dropped, even at the
    // end. "A && &B" gives "A & B".
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '&') {
            result += Text[i];
        } else if (i + 1 < Text.size() && Text[i + 1] == '&') {
            result += '&';
            ++i;
        }
    }
    return result;
}

// --- TMenuItem ----------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* Owner) : TComponent(Owner) {}

TMenuItem::~TMenuItem() {
    // The action's observer holds a pointer to this item, so it has to be removed before the item
    // goes.
    UnbindAction();
    if (FParent) FParent->Remove(this);
    // Sub-items owned by someone else leave their owner as they go.
    while (!FItems.empty()) {
        // The sub-item is taken out and its FParent cleared before the delete; otherwise its
        // destructor would call Remove on this item in the middle of its own destruction.
        TMenuItem* item = FItems.back();
        FItems.pop_back();
        item->FParent = nullptr;
        delete item;
    }
}

namespace {
// Returns whether the value differed, so that setting the same value again sends no notice.
template <class T>
bool Assign(T& Field, const T& Value) {
    if (Field == Value) return false;
    Field = Value;
    return true;
}
}  // namespace

void TMenuItem::SetCaption(const std::string& Value) {
    if (Assign(FCaption, Value)) Changed();
}
void TMenuItem::SetShortCut(TShortCut Value) {
    if (Assign(FShortCut, Value)) Changed();
}
void TMenuItem::SetChecked(bool Value) {
    if (Assign(FChecked, Value)) Changed();
}
void TMenuItem::SetEnabled(bool Value) {
    if (Assign(FEnabled, Value)) Changed();
}
void TMenuItem::SetVisible(bool Value) {
    if (Assign(FVisible, Value)) Changed();
}
void TMenuItem::SetImageIndex(int Value) {
    if (Assign(FImageIndex, Value)) Changed();
}
void TMenuItem::SetHint(const std::string& Value) {
    if (Assign(FHint, Value)) Changed();
}

void TMenuItem::SetAction(TBasicAction* Value) {
    if (FAction == Value) return;
    // Drops the link to the old action first; otherwise that action's changes would still reach
    // ActionChanged.
    UnbindAction();
    FAction = Value;
    if (!FAction) return;
    FAction->FreeNotification(this);
    FActionObserver = FAction->AddChangeObserver([this](TComponent*, TChange What) {
        if (What == TChange::Properties) ActionChanged();
    });
    ActionChanged();
}

void TMenuItem::UnbindAction() {
    if (!FAction) return;
    FAction->RemoveChangeObserver(FActionObserver);
    RemoveFreeNotification(FAction);
    FAction = nullptr;
    FActionObserver = 0;
}

void TMenuItem::ActionChanged() {
    // A TBasicAction that is no TAction can still be executed by Click, but leaves the item's
    // properties as they were.
    auto* action = dynamic_cast<TAction*>(FAction);
    if (!action) return;
    bool changed = false;
    // The |= runs every Assign, where || would stop at the first change; one Changed then covers
    // the whole update.
    changed |= Assign(FCaption, action->Caption());
    changed |= Assign(FHint, action->Hint());
    changed |= Assign(FImageIndex, action->ImageIndex());
    changed |= Assign(FEnabled, action->Enabled());
    changed |= Assign(FChecked, action->Checked());
    changed |= Assign(FVisible, action->Visible());
    changed |= Assign(FShortCut, action->ShortCut());
    if (changed) Changed();
}

void TMenuItem::Notification(TComponent* Component, TOperation Operation) {
    if (Operation == opRemove && Component == FAction) {
        // The action itself is being destroyed, so the item only forgets it and, unlike
        // UnbindAction, does not call into it.
        FAction = nullptr;
        FActionObserver = 0;
    }
}

void TMenuItem::Click() {
    if (FAction && !OnClick) {
        FAction->Execute();
        return;
    }
    if (FEnabled && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
    return FItems[Index];
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TMenuItem* TMenuItem::Find(const std::string& Caption) const {
    std::string wanted = StripHotkey(Caption);
    for (TMenuItem* item : FItems)
        if (SameText(StripHotkey(item->FCaption), wanted)) return item;
    return nullptr;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    // The checks come before the first change, so an error leaves both items as they were. An
    // Index equal to Count() appends.
    if (Item->FParent) throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > Count()) throw EMenuError("Menu index out of range");
    // Walks from this item up to the root: an item placed below itself would close a loop, and a
    // recursive search such as FindByName could run without end.
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == Item) throw EMenuError("Menu inserted into itself");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    Changed(TChange::Items);
}

void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
    TMenuItem* item = FItems[Index];
    FItems.erase(FItems.begin() + Index);
    // With no parent the item can be inserted again, and its destructor will not try to leave this
    // menu.
    item->FParent = nullptr;
    Changed(TChange::Items);
}

void TMenuItem::Remove(TMenuItem* Item) {
    int index = IndexOf(Item);
    if (index < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(index);
}

// Each deleted item takes itself out of FItems through its destructor, which is what ends the
// loop.
void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

// --- TMenu --------------------------------------------------------------------------

TMenu::TMenu(TComponent* Owner) : TComponent(Owner), FItems(new TMenuItem(this)) {}

TMenu::~TMenu() { delete FItems; }

namespace {
// Searches depth first: an item's sub-items come before its next sibling, and the first match
// wins. Item itself is not compared, so the root is never the result.
TMenuItem* FindByName(TMenuItem* Item, const std::string& Name) {
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        if (SameText(sub->Name(), Name)) return sub;
        if (TMenuItem* found = FindByName(sub, Name)) return found;
    }
    return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItemByName(const std::string& Name) const {
    // An empty name would otherwise match the first item that has no name.
    return Name.empty() ? nullptr : FindByName(FItems, Name);
}
