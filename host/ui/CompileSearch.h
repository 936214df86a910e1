#pragma once
// Where a compile by Project | Compile looks for units, as far as it needs nothing of the toolkit:
// the folders it passes the compiler, and the configuration and places the compiler then reads.
// host/ui/InstalledCompiler adds the active project's side; the command line's find-unit
// --compiler without a project runs this alone.

#include "compiler/UnitSearch.h"

#include <string>
#include <vector>

// The folders a compile passes with -Fu and -Fi: the project's folder and its unit folders (with
// a ProjectFile), then the library path's folders that are not Free Pascal's own sources (the
// compiler has those units compiled), each once. "$(BDS)" stands for RootDir; a relative folder
// is taken from the project's folder, without a project from the working folder.
std::vector<std::string> CompileSearchDirs(const std::string& ProjectFile, const std::string& UnitDir,
                                           const std::string& LibraryPath, const std::string& RootDir);

// The configuration a compile reads and the places it looks for units.
struct TCompileSearch {
    TFpcConfig Config;
    TUnitSearchPlaces Places;
};
TCompileSearch ReadCompileSearch(const TFpcOptions& Options);
// A compile of no project's: in the working folder, over the library path's folders.
TCompileSearch NoProjectCompileSearch(const TFpcTarget& Target, const std::string& LibraryPath,
                                      const std::string& RootDir);

// A folder cleaned and ending in '/', as the compiler's options name it.
std::string CompileFolder(const std::string& Dir);
