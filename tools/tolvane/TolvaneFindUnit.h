#pragma once
// find-unit without the toolkit: the scan and the choice of the Find Unit dialog
// (finder/UnitScan), over a catalogue of its own, with the settings and the paths the dialog
// reads, the IDE's defaults where nobody set a path (host/ui/DefaultPaths); with --compiler the
// search of a compile of no project's (host/ui/CompileSearch). A project needs the IDE: that form
// is run by the IDE's commands.
#include "host/ui/CompileSearch.h"
#include "tools/tolvane/TolvaneArgs.h"
#include "tools/tolvane/TolvaneReport.h"

#include <functional>
#include <optional>
#include <string>

// The file types the flags give, else those the IDE's first start stores where none are stored;
// nothing where the dialog reads its own.
std::optional<std::string> GivenExtensions(const TArgs& Args);
// Whether Args (find-unit's, parsed) is a form that runs without the IDE.
bool FindsUnitsAlone(const TArgs& Args);
// Runs find-unit with FindsUnitsAlone's Args; answers the exit code.
int RunFindUnitAlone(TReport& Report, const TArgs& Args);
// find-unit --compiler: the file the compiler takes for each name in the compile CompileSearch
// gives for the installed compiler, with --explain each place it tries first; answers the exit code.
int ReportCompilerUnits(TReport& Report, const TArgs& Args,
                        const std::function<TCompileSearch(const TFpcTarget&)>& CompileSearch);
