#pragma once
// The commands as the program tells of them: names, usage lines, help texts
// and flags. The program answers --help and --version from these alone, without
// loading the commands' code (tolvane-commands).
#include "tools/tolvane/TolvaneArgs.h"

#include <cstdio>
#include <string>
#include <vector>

struct TCommand {
    const char* Name;
    const char* Usage;
    const char* Help;
    std::vector<TFlagSpec> Flags;
};

// The flags every command takes, and the output and exit codes they share.
extern const char* const CommonHelp;

const std::vector<TCommand>& Commands();
// Null for a name that is no command.
const TCommand* FindCommand(const std::string& Name);
void PrintOverview(FILE* To);

// The entry point of the commands' code: runs Command over its Args (the command
// line after the command's name), its results told as text or, with Json, as one
// object; answers the exit code. Argv0 is the program's, for the toolkit.
extern "C" int TolvaneRunCommand(const TCommand& Command, const std::vector<std::string>& Args, bool Json, char* Argv0);
using TRunCommand = decltype(TolvaneRunCommand);
// The same for the commands that run the IDE without its window, in the module of their own that
// the commands' code loads for them (tolvane-ide-commands), with the toolkit.
extern "C" int TolvaneRunIDECommand(const TCommand& Command, const std::vector<std::string>& Args, bool Json,
                                    char* Argv0);
