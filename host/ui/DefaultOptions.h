#pragma once
// The environment options an IDE starts with before anyone has set them: the
// demo library and the compiled units' folders of the installed compiler's
// unit path (read from its fpc.cfg) on the library path, and their sources in
// the installed fpc-source tree on the browsing path; without fpc, the runtime
// library's sources on the library path and two packages' on the browsing path.

#include "settings/SettingsStore.h"

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class THostIDE;

// The Tolvane module the IDE loads from ExeDir, the folder of its executable: beside it in a
// build, in the private library folder of an installed copy.
std::string DefaultExpertModule(const std::string& ExeDir);
// The examples the demo library path names: those installed as documentation beside RootDir,
// else the source tree's.
QString ExamplesDir(const std::string& RootDir);
// Where Free Pascal's sources are installed, a folder for each version.
QString FreePascalSourceRoot();
// RootDir is what "$(BDS)" stands for; a folder below its parent is written with the macro.
std::string DefaultLibraryPath(const std::string& RootDir);
std::string DefaultBrowsingPath(const std::string& RootDir);
// Where the defaults come from, in a sentence for Tools | Environment Options.
std::string DefaultsOrigin(const std::string& RootDir);
// The defaults of the options that have no value yet, by name; a value set to
// empty text has one. A settings file that cannot be read has none.
std::vector<std::pair<std::string, std::string>> MissingEnvironmentOptions(THostIDE& Host);
// Holds the defaults in memory and writes those of the options that have no
// value yet, and Find Unit's file types where none are stored. Answers why the settings file could not be read or
// written, or nothing.
std::string SetMissingEnvironmentOptions(THostIDE& Host);
