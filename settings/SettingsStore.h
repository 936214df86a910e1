#pragma once
// The expert's settings: one registry key of the current user. There is no
// settings object and no cache; every call opens the key with its own
// TRegistry and closes it again. Reads open with KEY_READ and never create
// anything; writes open with KEY_READ | KEY_WRITE and create the key.
// A settings file that cannot be read or parsed reads as one without the key,
// and is never written: the writes that a user asked for raise why.
// Safe to call from any thread (the scan thread reads FindExtensions).
#include <functional>
#include <optional>
#include <string>

inline constexpr const char* SettingsKey = "\\Software\\Orbisk\\Vintrel";
inline constexpr const char* FindExtensionsValue = "FindExtensions";
inline constexpr const char* ProjectSearchPathValue = "ProjectSearchPath";
inline constexpr const char* DefaultFindExtensions = ".pas,.inc,.int";

// Comma text of extensions with their dots; the default when the key or the
// value is missing or the value is empty.
std::string ReadFindExtensions();
// The file types the IDE's first start stores for Find Unit: the system's default with .pp added.
std::string FirstStartFindExtensions();
// FirstStartFindExtensions where a readable settings file holds no FindExtensions (the value the
// IDE's first start stores); nothing otherwise.
std::optional<std::string> MissingFindExtensions();
// Skipped silently when the key cannot be opened for writing (a read-only
// file); raises ERegistryException when the file cannot be read or parsed.
void WriteFindExtensions(const std::string& Text);

// Sets Text to the stored comma text of directories ("" when the value is
// missing) and answers true; leaves Text as it was when there is no key.
bool LoadProjectSearchPath(std::string& Text);
// Raises ERegistryException when the key cannot be opened for writing or the
// file cannot be read.
void SaveProjectSearchPath(const std::string& Text);

// ClassName + "-Width" / "-Height": a dialog's outer size when last destroyed.
std::string WidthValueName(const std::string& ClassName);
std::string HeightValueName(const std::string& ClassName);

// For LoadSize: applies what is stored for the dialog class, as stored: the
// width, then the height, each only when stored. A value of the wrong type
// raises ERegistryException, after the width was applied when only the height
// is wrong.
void LoadDialogSize(const std::string& ClassName, const std::function<void(int Width)>& ApplyWidth,
                    const std::function<void(int Height)>& ApplyHeight);
// For SaveSize: width, then height; skipped silently when the key cannot be
// opened or the file cannot be read.
void SaveDialogSize(const std::string& ClassName, int Width, int Height);
