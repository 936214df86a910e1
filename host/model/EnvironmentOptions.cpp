/*
 * Answers an option from the first place that has it: the overrides of this process, the stored
 * settings, then the defaults. Each method holds the one lock for its whole run, registry access
 * included.
 */
#include "host/model/EnvironmentOptions.h"

#include "host/model/EnvironmentStore.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

std::string TEnvironmentOptions::GetOptionValue(const std::string& Name) {
    std::lock_guard Lock(FLock);
    if (auto Override = FOverrides.find(Name); Override != FOverrides.end()) return Override->second;
    // Looked up before the read, since the handler needs it to decide whether a failed read can be
    // covered or must go on to the caller.
    const auto Default = FDefaults.find(Name);
    try {
        if (std::optional<std::string> Stored = StoredEnvironmentOption(Name)) return *Stored;
    } catch (const ERegistryException&) {
        if (Default == FDefaults.end()) throw;
    }
    return Default == FDefaults.end() ? std::string() : Default->second;
}

void TEnvironmentOptions::SetDefault(const std::string& Name, const std::string& Value) {
    std::lock_guard Lock(FLock);
    FDefaults[Name] = Value;
}

// Writes only the stored value; an override of the same name still wins in GetOptionValue.
void TEnvironmentOptions::SetOptionValue(const std::string& Name, const std::string& Value) {
    std::lock_guard Lock(FLock);
    TRegistry Registry(KEY_ALL_ACCESS);
    Registry.OpenKey(RegistryKey, true);  // when it fails, the write says why
    Registry.WriteString(Name, Value);
}

void TEnvironmentOptions::OverrideOptionValue(const std::string& Name, const std::string& Value) {
    std::lock_guard Lock(FLock);
    FOverrides[Name] = Value;
}
