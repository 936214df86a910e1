#pragma once
// find-unit and find-project: the IDE's own search dialogs, never shown. Each
// runs its scan to the end and is then given each name as typed text, and OK.
#include "tools/tolvane/TolvaneArgs.h"
#include "tools/tolvane/TolvaneSession.h"

int RunFindUnit(TSession& Session, const TArgs& Args);
int RunFindProject(TSession& Session, const TArgs& Args);
