#pragma once
// The IDE's environment options (LibraryPath, BrowsingPath, ...): string
// values under the registry key "\Software\Tolvane IDE\Environment", read
// afresh on every call. Safe from any thread.

#include "ide/ToolsAPI.h"

#include <mutex>
#include <string>

class TEnvironmentOptions : public TInterfacedObject, public virtual IOTAEnvironmentOptions {
public:
    static constexpr const char* RegistryKey = "\\Software\\Tolvane IDE\\Environment";

    // Empty when the key or the value is missing.
    std::string GetOptionValue(const std::string& Name) override;
    void SetOptionValue(const std::string& Name, const std::string& Value) override;

private:
    std::mutex FLock;
};
