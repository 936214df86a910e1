#pragma once
// Experts: shared modules exporting the wizard entry point. A module stays
// mapped for the rest of the process (RTLD_NODELETE, never closed): the
// actions, menu items and handlers it created point into its code.

#include "ide/ToolsAPI.h"

#include <string>
#include <vector>

struct TExpertModule {
    std::string FileName;
    bool Loaded = false;
    std::string Error;  // why it is not loaded
};

class TExpertLoader {
public:
    // Maps the module and runs its entry point; false, with the reason kept,
    // when the module cannot be mapped, has no entry point, or the entry point
    // answered false or raised.
    bool Load(const std::string& FileName, IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc);
    // Runs the terminate procedures, the expert loaded last first.
    void Unload();
    std::vector<TExpertModule> Modules() const;

private:
    struct TEntry {
        TExpertModule Info;
        TWizardTerminateProc Terminate = nullptr;
    };
    bool Fail(TEntry& Entry, std::string Error);

    std::vector<TEntry> FEntries;
};
