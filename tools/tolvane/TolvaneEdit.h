#pragma once
// add-unit and rename-unit: the IDE's add-unit and rename workers over the file
// opened in the host model, then every changed module saved.
#include "tools/tolvane/TolvaneArgs.h"
#include "tools/tolvane/TolvaneSession.h"

#include <vector>

// The questions of both commands and the flags that answer them.
std::vector<TQuestionRule> AddUnitQuestions(const TArgs& Args);
std::vector<TQuestionRule> RenameUnitQuestions(const TArgs& Args);

int RunAddUnit(TSession& Session, const TArgs& Args);
int RunRenameUnit(TSession& Session, const TArgs& Args);
