#pragma once
// find-unit over the folders the flags give, without the toolkit: the scan and the choice of
// the Find Unit dialog (finder/UnitScan), over a catalogue of its own, with the settings the
// dialog reads. A project, the compiler's search and the IDE's default paths need the IDE:
// those forms are run by the IDE's commands.
#include "tools/tolvane/TolvaneArgs.h"
#include "tools/tolvane/TolvaneReport.h"

// Whether Args (find-unit's, parsed) is a form that runs without the IDE.
bool FindsUnitsAlone(const TArgs& Args);
// Runs find-unit with FindsUnitsAlone's Args; answers the exit code.
int RunFindUnitAlone(TReport& Report, const TArgs& Args);
