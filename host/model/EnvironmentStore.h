#pragma once
// The IDE's environment options (LibraryPath, BrowsingPath, ...) as the settings file holds
// them: string values under the registry key "\Software\Tolvane IDE\Environment". Nothing of
// the toolkit, so that the command line reads them as the IDE does.

#include <optional>
#include <string>

inline constexpr const char* EnvironmentOptionsKey = "\\Software\\Tolvane IDE\\Environment";

// The stored value of Name (an integer as its decimal text); nothing when the key or the value
// is missing. Raises ERegistryException when the settings file cannot be read.
std::optional<std::string> StoredEnvironmentOption(const std::string& Name);
