#pragma once
// Which file the Free Pascal compiler takes for a unit name in a uses clause, found the
// compiler's way on a case-sensitive file system, with every place it tries. Reads the file
// system only.

#include "compiler/FpcConfig.h"

#include <string>
#include <vector>

// Where the compiler looks for units in one compile.
struct TUnitSearchPlaces {
    std::string CurrentDir;               // its working folder, ending in '/'
    std::string OutputDir;                // -FU, "" when not given
    std::string MainDir;                  // the main source file's folder, "" when that is the working folder
    std::vector<std::string> UnitPath;    // TFpcConfig::UnitPath: -Fu folders first, then the file's
    std::vector<std::string> Namespaces;  // TFpcConfig::Namespaces
};

// The places for a compile with Config's paths, run in CurrentDir on the main file in MainDir.
TUnitSearchPlaces UnitSearchPlaces(const TFpcConfig& Config, const std::string& CurrentDir, const std::string& MainDir);

struct TUnitFile {
    std::string File;                // the file the compiler takes, "" when none
    std::vector<std::string> Tried;  // each file name tried, in order, up to the one taken
};

// For Name as written in the uses clause: compiled units (.ppu) in the working, output and main
// folders; sources (.pp, then .pas) in the working and main folders; then in each unit path
// folder .ppu, .pp, .pas; each file name as written, then in lower case, then in capitals;
// then all of it again with each namespace in front of the name; a name longer than
// eight characters then cut to eight.
TUnitFile FindUnitFile(const TUnitSearchPlaces& Places, const std::string& Name);

// The spelling of Name for which the compiler takes a file: Name itself where it takes one, else
// the spelling of the first file of that name in another letter case (Name.ppu, .pp, .pas) in
// the places' order for which it does; "" when there is none.
std::string FoundSpelling(const TUnitSearchPlaces& Places, const std::string& Name);
