#pragma once
// The IDE's environment options (LibraryPath, BrowsingPath, ...): string
// values under the registry key "\Software\Tolvane IDE\Environment", read
// afresh on every call, unless this process was told otherwise (a command
// line's flags). Safe from any thread. The IDE's defaults stand in memory for
// what the settings file cannot hold: a value it lacks or a file that cannot
// be read.

#include "host/model/EnvironmentStore.h"
#include "ide/ToolsAPI.h"

#include <map>
#include <mutex>
#include <string>

class TEnvironmentOptions : public TInterfacedObject, public virtual IOTAEnvironmentOptions {
public:
    static constexpr const char* RegistryKey = EnvironmentOptionsKey;

    // The default when the key or the value is missing, or when the file cannot
    // be read (which raises where the option has no default); else empty.
    std::string GetOptionValue(const std::string& Name) override;
    void SetOptionValue(const std::string& Name, const std::string& Value) override;
    // The value for the rest of this process, in place of the stored one, which stays as it is.
    void OverrideOptionValue(const std::string& Name, const std::string& Value);
    void SetDefault(const std::string& Name, const std::string& Value);

private:
    std::mutex FLock;
    std::map<std::string, std::string> FOverrides;
    std::map<std::string, std::string> FDefaults;
};
