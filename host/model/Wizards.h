#pragma once
// The wizards the IDE holds, by the index AddWizard answered.

#include "ide/ToolsAPI.h"

#include <vector>

class TWizards {
public:
    TWizards() = default;
    TWizards(const TWizards&) = delete;
    TWizards& operator=(const TWizards&) = delete;
    ~TWizards() { Clear(); }

    int Add(const InterfacePtr<IOTAWizard>& Wizard);
    // Releases the wizard; an unknown index does nothing.
    void Remove(int Index);
    void Clear();
    std::vector<InterfacePtr<IOTAWizard>> Wizards() const;

private:
    struct TEntry {
        int Index;
        InterfacePtr<IOTAWizard> Wizard;
    };
    std::vector<TEntry> FEntries;
    int FNextIndex = 0;
};
