#pragma once
// The IDE's environment options (LibraryPath, BrowsingPath, ...): string
// values under the registry key "\Software\Tolvane IDE\Environment", read
// afresh on every call, unless this process was told otherwise (a command
// line's flags). Safe from any thread.

#include "ide/ToolsAPI.h"

#include <map>
#include <mutex>
#include <string>

class TEnvironmentOptions : public TInterfacedObject, public virtual IOTAEnvironmentOptions {
public:
    static constexpr const char* RegistryKey = "\\Software\\Tolvane IDE\\Environment";

    // Empty when the key or the value is missing.
    std::string GetOptionValue(const std::string& Name) override;
    void SetOptionValue(const std::string& Name, const std::string& Value) override;
    // The value for the rest of this process, in place of the stored one, which stays as it is.
    void OverrideOptionValue(const std::string& Name, const std::string& Value);

private:
    std::mutex FLock;
    std::map<std::string, std::string> FOverrides;
};
