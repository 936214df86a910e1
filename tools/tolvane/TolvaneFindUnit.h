#pragma once
// find-unit without the toolkit: the scan and the choice of the Find Unit dialog
// (finder/UnitScan), over a catalogue of its own, with the settings and the paths the dialog
// reads, the IDE's defaults where nobody set a path (host/ui/DefaultPaths). A project and the
// compiler's search need the IDE: those forms are run by the IDE's commands.
#include "tools/tolvane/TolvaneArgs.h"
#include "tools/tolvane/TolvaneReport.h"

// Whether Args (find-unit's, parsed) is a form that runs without the IDE.
bool FindsUnitsAlone(const TArgs& Args);
// Runs find-unit with FindsUnitsAlone's Args; answers the exit code.
int RunFindUnitAlone(TReport& Report, const TArgs& Args);
