#pragma once
// The keyboard bindings experts add: each binding's key sequences, recorded
// while it binds its keys, under the index that removes the binding again.

#include "ide/ToolsAPI.h"

#include <optional>
#include <string>
#include <vector>

struct TKeyBinding {
    std::vector<TShortCut> Keys;
    TKeyBindingProc KeyProc = nullptr;
    void* Context = nullptr;
    int Flags = 0;
    std::string Keyboard;
    std::string MenuItemName;  // run when there is no key procedure
};

struct TKeyboardBindingInfo {
    int Index = -1;
    std::string Name;
    std::string DisplayName;
    std::vector<TKeyBinding> Keys;
};

class TKeyBindings {
public:
    TKeyBindings() = default;
    TKeyBindings(const TKeyBindings&) = delete;
    TKeyBindings& operator=(const TKeyBindings&) = delete;
    ~TKeyBindings() { Clear(); }

    // Runs the binding's BindKeyboard with Services; the keys it adds meanwhile
    // belong to it. Answers the binding's index.
    int Add(const InterfacePtr<IOTAKeyboardBinding>& Binding, const InterfacePtr<IOTAKeyBindingServices>& Services);
    // False outside a binding's BindKeyboard.
    bool AddKey(TKeyBinding Key);
    // Releases the binding; an unknown index does nothing (a binding removes
    // itself from its destructor, which runs when it is released here).
    void Remove(int Index);
    void Clear();

    // The key sequence of this one key bound last, if any.
    std::optional<TKeyBinding> Find(TShortCut Key) const;
    std::vector<TKeyboardBindingInfo> Bindings() const;

private:
    struct TEntry {
        TKeyboardBindingInfo Info;
        InterfacePtr<IOTAKeyboardBinding> Binding;
    };

    std::vector<TEntry> FEntries;
    std::vector<TKeyBinding>* FBinding = nullptr;  // the keys of the binding being bound
    int FNextIndex = 0;
};
