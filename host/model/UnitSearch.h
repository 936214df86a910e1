#pragma once
// Where the IDE finds a unit that a project names without its file (`uses
// SysUtils;`), as Find Unit would: a module of the project of that name, else
// the first file named after the unit, letter case aside, with an extension
// the compiler reads units from, in the project's folder, the library path,
// the browsing path and the project's UnitDir, in that order, each folder
// without its subfolders ("$(BDS)" the IDE's root, a relative folder the
// project's).

#include "ide/ToolsAPI.h"

#include <string>
#include <vector>

class THostIDE;

// The extensions of a unit's source, in the order they are tried.
inline const std::vector<std::string> UnitSourceExtensions = {".pas", ".pp"};

std::vector<std::string> UnitSearchFolders(THostIDE& IDE, IOTAProject& Project);
// The unit's file; empty when none is found.
std::string FindUnitFile(THostIDE& IDE, IOTAProject& Project, const std::string& UnitName);
