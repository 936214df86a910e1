/*
 * Keeps counted references to wizards under a running index that is not given out again after a
 * removal. Entries leave the list before their references are dropped, so code that runs during a
 * release finds the list already up to date.
 */
#include "host/model/Wizards.h"

#include <utility>

int TWizards::Add(const InterfacePtr<IOTAWizard>& Wizard) {
    if (!Wizard) return -1;
    FEntries.push_back({FNextIndex, Wizard});
    return FNextIndex++;
}

void TWizards::Remove(int Index) {
    // Released after it has left the list: freeing a wizard may call back into the IDE.
    InterfacePtr<IOTAWizard> Released;
    for (auto It = FEntries.begin(); It != FEntries.end(); ++It) {
        if (It->Index != Index) continue;
        Released = std::move(It->Wizard);
        FEntries.erase(It);
        break;
    }
}

void TWizards::Clear() {
    // Emptied first, then released from the last added to the first.
    std::vector<TEntry> Released = std::exchange(FEntries, {});
    while (!Released.empty()) Released.pop_back();
}

std::vector<InterfacePtr<IOTAWizard>> TWizards::Wizards() const {
    std::vector<InterfacePtr<IOTAWizard>> Result;
    for (const TEntry& Entry : FEntries) Result.push_back(Entry.Wizard);
    return Result;
}
