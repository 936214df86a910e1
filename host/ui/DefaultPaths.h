#pragma once
// The paths an IDE starts with before anyone has set them: the demo library and the compiled
// units' folders of the installed compiler's unit path (read from its fpc.cfg) on the library
// path, and their sources in the installed fpc-source tree on the browsing path; without fpc,
// the runtime library's sources on the library path and two packages' on the browsing path.
// Nothing of the toolkit, so that the command line starts from them as the IDE does.

#include <string>
#include <utility>
#include <vector>

// Where Free Pascal's sources are installed, a folder for each version.
inline constexpr const char* FreePascalSourceFolder = "/usr/share/fpcsrc";
// The folder of the IDE's compiled projects, in the user's cache folder.
std::string IDEBuildDir();
// The examples the demo library path names: those installed as documentation beside RootDir,
// else the source tree's.
std::string ExamplesFolder(const std::string& RootDir);
// RootDir is what "$(BDS)" stands for; a folder below its parent is written with the macro.
std::string DefaultLibraryPath(const std::string& RootDir);
std::string DefaultBrowsingPath(const std::string& RootDir);
// Where the defaults come from, in a sentence for Tools | Environment Options.
std::string DefaultsOrigin(const std::string& RootDir);
// The defaults of the paths that have no stored value yet, by name; a value set to empty text
// has one. A settings file that cannot be read has none.
std::vector<std::pair<std::string, std::string>> MissingEnvironmentDefaults(const std::string& RootDir);
