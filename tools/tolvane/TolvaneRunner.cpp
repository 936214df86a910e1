// The commands' code, which the tolvane program loads only to run a command.
// find-unit without a project or the compiler's search runs here, without the
// toolkit, whose libraries were most of its time; every other command is run
// by the IDE's commands, loaded from beside this module.
#include "tools/tolvane/TolvaneCommands.h"
#include "tools/tolvane/TolvaneFindUnit.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

#ifdef TOLVANE_COMMANDS_LINKED
int RunIDECommand(const TCommand& Command, const std::vector<std::string>& Args, bool Json, char* Argv0) {
    return TolvaneRunIDECommand(Command, Args, Json, Argv0);
}
#else
// Beside this module, by its path: looked for by name, dlopen would take the run path of whoever
// calls it, which is not this module where a sanitizer wraps dlopen.
std::string IDECommandsModule() {
    Dl_info Info{};
    std::string Dir =
        dladdr(reinterpret_cast<void*>(&TolvaneRunCommand), &Info) && Info.dli_fname ? Info.dli_fname : "";
    Dir.resize(Dir.rfind('/') == std::string::npos ? 0 : Dir.rfind('/') + 1);
    return Dir + TOLVANE_IDE_COMMANDS_FILE;
}

int RunIDECommand(const TCommand& Command, const std::vector<std::string>& Args, bool Json, char* Argv0) {
    // Lazily, as the program loads this module: most of the calls bound now would never be made.
    void* Module = dlopen(IDECommandsModule().c_str(), RTLD_LAZY | RTLD_LOCAL);
    auto* Run = Module ? reinterpret_cast<TRunCommand*>(dlsym(Module, "TolvaneRunIDECommand")) : nullptr;
    if (!Run) {
        TReport Report(Command.Name, Json);
        Report.Problem("", std::string("cannot load the IDE's commands: ") + dlerror(), ExitBadInput);
        Report.Finish();
        return Report.ExitCode();
    }
    // The module stays loaded: the toolkit's objects it made are torn down at exit.
    return Run(Command, Args, Json, Argv0);
}
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) int TolvaneRunCommand(const TCommand& Command,
                                                                        const std::vector<std::string>& Args, bool Json,
                                                                        char* Argv0) {
    if (std::strcmp(Command.Name, "find-unit") == 0) {
        // Bad arguments are told by the IDE's commands, as for every command.
        try {
            const TArgs Parsed(Args, Command.Flags);
            if (FindsUnitsAlone(Parsed)) {
                TReport Report(Command.Name, Json);
                const int Code = RunFindUnitAlone(Report, Parsed);
                Report.Finish();
                return Code;
            }
        } catch (const EUsage&) {}
    }
    return RunIDECommand(Command, Args, Json, Argv0);
}
