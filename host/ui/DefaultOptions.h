#pragma once
// The environment options an IDE starts with before anyone has set them (host/ui/DefaultPaths),
// held by the IDE and written where nothing is stored, and where the IDE finds its Tolvane module.

#include "host/ui/DefaultPaths.h"
#include "settings/SettingsStore.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

class THostIDE;

// The Tolvane module the IDE loads from ExeDir, the folder of its executable: beside it in a
// build, in the private library folder of an installed copy.
std::string DefaultExpertModule(const std::string& ExeDir);
// ExamplesFolder and FreePascalSourceFolder for the window's code.
QString ExamplesDir(const std::string& RootDir);
QString FreePascalSourceRoot();
// The defaults of the options that have no value yet, by name; a value set to
// empty text has one. A settings file that cannot be read has none.
std::vector<std::pair<std::string, std::string>> MissingEnvironmentOptions(THostIDE& Host);
// Holds the defaults in memory and writes those of the options that have no
// value yet, and Find Unit's file types where none are stored. Answers why the settings file could not be read or
// written, or nothing.
std::string SetMissingEnvironmentOptions(THostIDE& Host);
