// tolvane: the IDE's Find Unit, Find Project, Add Unit and Rename Unit
// without a window, for scripts, editors and CI. This program answers --help
// and --version itself and loads the commands' code, with the toolkit it
// needs, only to run a command: the toolkit's libraries are most of a start.
#include "tools/tolvane/TolvaneCommands.h"
#include "tools/tolvane/TolvaneReport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Beside libplatform.so, in the two folders the program's run path names: the private one of an
// installed copy, else the program's own, as in a build. Looked for by name, dlopen would take the
// run path of whoever calls it, which is not this program where a sanitizer wraps dlopen.
std::string CommandsModule() {
    const std::string Name = TOLVANE_COMMANDS_FILE;
    std::string Dir(4096, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Dir.data(), Dir.size());
    Dir.resize(Length > 0 ? size_t(Length) : 0);
    Dir.resize(std::min(Dir.size(), Dir.rfind('/')));
    const std::string Installed = Dir + "/../" TOLVANE_PRIVATE_LIBDIR "/" + Name;
    return access(Installed.c_str(), F_OK) == 0 ? Installed : Dir + "/" + Name;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> Args(argv + 1, argv + argc);
    if (Args.empty() || Args[0] == "--help" || Args[0] == "-h") {
        PrintOverview(Args.empty() ? stderr : stdout);
        return Args.empty() ? ExitBadInput : ExitDone;
    }
    if (Args[0] == "--version") {
        std::printf("tolvane %s\n", TOLVANE_VERSION);
        return ExitDone;
    }
    bool Json = false;
    for (const std::string& Arg : Args) {
        if (Arg == "--") break;
        Json = Json || Arg == "--json";
    }
    const TCommand* Command = FindCommand(Args[0]);
    if (!Command) {
        if (Json) {
            TReport Report(Args[0], true);
            Report.Problem("", "unknown command '" + Args[0] + "'", ExitBadInput);
            Report.Finish();
            return Report.ExitCode();
        }
        std::fprintf(stderr, "tolvane: unknown command '%s'\n\n", Args[0].c_str());
        PrintOverview(stderr);
        return ExitBadInput;
    }
    Args.erase(Args.begin());
    for (const std::string& Arg : Args) {
        if (Arg == "--") break;
        if (Arg == "--help" || Arg == "-h") {
            // The server's help is whole: it reports nothing as the commands do.
            std::printf("usage: %s\n\n%s%s", Command->Usage, Command->Help, Command->Flags.empty() ? "" : CommonHelp);
            return ExitDone;
        }
    }

#ifdef TOLVANE_COMMANDS_LINKED
    return TolvaneRunCommand(*Command, Args, Json, argv[0]);
#endif
    // Lazily: the module and the platform were linked with every symbol resolved, and binding now the
    // calls that are never made costs a tenth of the start.
    void* Module = dlopen(CommandsModule().c_str(), RTLD_LAZY | RTLD_LOCAL);
    auto* Run = Module ? reinterpret_cast<TRunCommand*>(dlsym(Module, "TolvaneRunCommand")) : nullptr;
    if (!Run) {
        TReport Report(Command->Name, Json);
        Report.Problem("", std::string("cannot load the commands' code: ") + dlerror(), ExitBadInput);
        Report.Finish();
        return Report.ExitCode();
    }
    // The module stays loaded: the toolkit's objects it made are torn down at exit.
    return Run(*Command, Args, Json, argv[0]);
}
