#pragma once
// Menus: items, main menus, hot keys and short-cuts.
//
// A menu item frees its sub-items when it is destroyed, and an item destroyed
// by anyone else (its owner, say) first leaves its parent, so owner and parent
// never free an item twice. An item bound to an action takes its caption,
// image, enabled, checked and visible state and short-cut from it and follows
// it; clicking it executes the action.

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Component.h"

#include <cstdint>
#include <string>
#include <vector>

using TShortCut = uint16_t;

class PLATFORM_API EMenuError : public Exception {
public:
    using Exception::Exception;
    ~EMenuError() override;
};

enum TShiftStateItem : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// A set of modifier keys: ssCtrl | ssAlt.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftStateItem Item) : FBits(Item) {}
    constexpr bool Contains(TShiftStateItem Item) const { return (FBits & Item) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint8_t Bits() const { return FBits; }
    constexpr TShiftState operator|(TShiftState Other) const { return FromBits(FBits | Other.FBits); }
    constexpr bool operator==(const TShiftState&) const = default;
    static constexpr TShiftState FromBits(unsigned Bits) {
        TShiftState s;
        s.FBits = uint8_t(Bits & 7);
        return s;
    }

private:
    uint8_t FBits = 0;
};
constexpr TShiftState operator|(TShiftStateItem A, TShiftStateItem B) { return TShiftState(A) | B; }

// A short-cut is a virtual key plus these modifier bits.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

PLATFORM_API TShortCut ShortCut(uint16_t Key, TShiftState Shift);
PLATFORM_API void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
// "Ctrl+U", "Alt+F11", "Ctrl+Alt+U"; empty for no short-cut.
PLATFORM_API std::string ShortCutToText(TShortCut ShortCut);
// The reverse of ShortCutToText; 0 when the text names no short-cut.
PLATFORM_API TShortCut TextToShortCut(const std::string& Text);

// The caption without its access-key markers: "Find U&nit..." gives "Find Unit...";
// "&&" stands for a literal '&'.
PLATFORM_API std::string StripHotkey(const std::string& Text);

class PLATFORM_API TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* Owner);
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);

    TBasicAction* Action() const { return FAction; }
    // Binds the item to the action (none: unbinds); the item copies its state now
    // and whenever it changes.
    void SetAction(TBasicAction* Value);

    TNotifyEvent OnClick;
    // With an action: executes it (which updates it first); OnClick, when set,
    // runs instead. Without one: runs OnClick if the item is enabled.
    virtual void Click();

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const;
    TMenuItem* Parent() const { return FParent; }
    // The item's index in its parent, -1 without parent.
    int MenuIndex() const;
    int IndexOf(const TMenuItem* Item) const;
    // The sub-item whose caption, hot key stripped, equals Caption ignoring
    // ASCII letter case; none if there is none.
    TMenuItem* Find(const std::string& Caption) const;

    void Add(TMenuItem* Item);
    // An item already in a menu raises EMenuError "Menu inserted twice".
    void Insert(int Index, TMenuItem* Item);
    // Delete and Remove take the item out of this menu without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();

protected:
    void Notification(TComponent* Component, TOperation Operation) override;

private:
    void ActionChanged();
    void UnbindAction();

    std::string FCaption;
    std::string FHint;
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    int FHelpContext = 0;
    int FImageIndex = -1;
    TBasicAction* FAction = nullptr;
    int FActionObserver = 0;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
};

class PLATFORM_API TMenu : public TComponent {
public:
    explicit TMenu(TComponent* Owner);
    ~TMenu() override;
    std::string ClassName() const override { return "TMenu"; }

    // The root item: its sub-items are the menu's top-level items.
    TMenuItem* Items() const { return FItems; }
    // The item of that name anywhere in the menu (ASCII letter case ignored), or none.
    TMenuItem* FindItemByName(const std::string& Name) const;

private:
    TMenuItem* FItems;
};

class PLATFORM_API TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* Owner) : TMenu(Owner) {}
    std::string ClassName() const override { return "TMainMenu"; }
};
