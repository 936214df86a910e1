#pragma once
// The installed Free Pascal compiler (fpc on the PATH) as Project | Compile runs it: what it says
// of its target, and where a compile of the active project looks for a unit.

#include "compiler/FpcOnPath.h"
#include "compiler/UnitSearch.h"
#include "host/ui/CompileSearch.h"

#include <optional>

class THostIDE;

// The configuration a compile of Host's active project reads (no project: one in the working
// folder over the library path's folders), and the places it looks for units.
TCompileSearch CompileSearch(THostIDE& Host, const TFpcTarget& Target);

// Makes Host answer ICompilerServices with the installed compiler's search for its active project.
void OfferInstalledCompiler(THostIDE& Host);
