/*
 * Records which keys each binding claims by pointing FBinding at the new entry's key list while
 * BindKeyboard runs, so that AddKey knows where to put them. Entries stay in the order they were
 * added, and Find searches from the back so that a later binding wins.
 */
#include "host/model/KeyBindings.h"

#include <utility>

int TKeyBindings::Add(const InterfacePtr<IOTAKeyboardBinding>& Binding,
                      const InterfacePtr<IOTAKeyBindingServices>& Services) {
    TEntry Entry{{FNextIndex++, Binding->GetName(), Binding->GetDisplayName(), {}}, Binding};
    // The previous pointer is kept so that a binding added from inside another's BindKeyboard
    // gives the outer one its list back, after a throw as well.
    std::vector<TKeyBinding>* Outer = std::exchange(FBinding, &Entry.Info.Keys);
    try {
        Binding->BindKeyboard(Services);
    } catch (...) {
        FBinding = Outer;
        throw;
    }
    FBinding = Outer;
    FEntries.push_back(std::move(Entry));
    return FEntries.back().Info.Index;
}

bool TKeyBindings::AddKey(TKeyBinding Key) {
    if (!FBinding) return false;
    FBinding->push_back(std::move(Key));
    return true;
}

void TKeyBindings::Remove(int Index) {
    InterfacePtr<IOTAKeyboardBinding> Released;  // released once the list no longer holds it
    for (auto It = FEntries.begin(); It != FEntries.end(); ++It) {
        if (It->Info.Index != Index) continue;
        Released = std::move(It->Binding);
        FEntries.erase(It);
        break;
    }
}

void TKeyBindings::Clear() {
    // FEntries is emptied before anything is released, so a destructor that calls Remove finds no
    // entry and cannot disturb the loop.
    std::vector<TEntry> Released = std::exchange(FEntries, {});
    while (!Released.empty()) Released.pop_back();
}

std::optional<TKeyBinding> TKeyBindings::Find(TShortCut Key) const {
    for (auto Entry = FEntries.rbegin(); Entry != FEntries.rend(); ++Entry)
        for (auto Binding = Entry->Info.Keys.rbegin(); Binding != Entry->Info.Keys.rend(); ++Binding)
            if (Binding->Keys.size() == 1 && Binding->Keys[0] == Key) return *Binding;
    return std::nullopt;
}

std::vector<TKeyboardBindingInfo> TKeyBindings::Bindings() const {
    std::vector<TKeyboardBindingInfo> Result;
    for (const TEntry& Entry : FEntries) Result.push_back(Entry.Info);
    return Result;
}
