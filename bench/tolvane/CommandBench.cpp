// The tolvane program's whole process, start-up included, beside its peer run
// in turn with it: `tolvane find-unit` over every folder of Free Pascal's
// sources beside `find -iname` over the same tree, and `tolvane --version`
// beside /bin/true. Each iteration runs both, and the counters give each one's
// median and the median of the pairs' ratios, so a machine whose speed drifts
// moves both alike. TOLVANE_CLI names the program to time (default: the one
// built beside this benchmark), so an older build can be timed the same way;
// TOLVANE_CLI_BENCH_TREE replaces the tree (default /usr/share/fpcsrc).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string Program() {
    if (const char* Env = std::getenv("TOLVANE_CLI"); Env && *Env) return Env;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tolvane").string();
}

std::string Tree() {
    const char* Env = std::getenv("TOLVANE_CLI_BENCH_TREE");
    return Env && *Env ? Env : "/usr/share/fpcsrc";
}

std::string* WalkedFolders = nullptr;

int AddFolder(const char* Path, const struct stat*, int Type, struct FTW*) {
    if (Type == FTW_D) {
        if (!WalkedFolders->empty()) *WalkedFolders += ';';
        *WalkedFolders += Path;
    }
    return 0;
}

// Find Unit searches no subfolders: the library path names every folder of the tree.
const std::string& EveryFolder() {
    static const std::string Folders = [] {
        std::string List;
        WalkedFolders = &List;
        nftw(Tree().c_str(), AddFolder, 64, FTW_PHYS);
        return List;
    }();
    return Folders;
}

// The process's wall time from its start to its reaping, its output thrown away.
double RunSeconds(const std::vector<std::string>& Args) {
    std::vector<char*> Argv;
    for (const std::string& Arg : Args) Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto Start = std::chrono::steady_clock::now();
    pid_t Child = 0;
    const int Error = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
    int Status = 0;
    if (Error == 0) waitpid(Child, &Status, 0);
    const auto End = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0 || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return -1;
    return std::chrono::duration<double>(End - Start).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

// A and B in turn, A's time as the iteration's; the counters in milliseconds.
void InTurn(benchmark::State& State, const std::vector<std::string>& A, const std::vector<std::string>& B) {
    std::vector<double> TimesA, TimesB, Ratios;
    for (auto _ : State) {
        const double SecondsA = RunSeconds(A);
        const double SecondsB = RunSeconds(B);
        if (SecondsA < 0 || SecondsB < 0) {
            State.SkipWithError(("failed: " + (SecondsA < 0 ? A : B)[0]).c_str());
            return;
        }
        State.SetIterationTime(SecondsA);
        TimesA.push_back(SecondsA);
        TimesB.push_back(SecondsB);
        Ratios.push_back(SecondsA / SecondsB);
    }
    State.counters["A_ms"] = Median(TimesA) * 1e3;
    State.counters["B_ms"] = Median(TimesB) * 1e3;
    State.counters["A/B"] = Median(Ratios);
}

void BM_VersionBesideTrue(benchmark::State& State) { InTurn(State, {Program(), "--version"}, {"/bin/true"}); }
BENCHMARK(BM_VersionBesideTrue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

void BM_FindUnitBesideFind(benchmark::State& State) {
    // An empty registry: the IDE's own starting paths would add folders find does not walk.
    const std::string Settings =
        std::filesystem::temp_directory_path() / ("tolvane-cli-bench-" + std::to_string(getpid()));
    setenv("TOLVANE_IDE_REGISTRY", Settings.c_str(), 1);
    InTurn(State,
           {Program(), "find-unit", "--library-path", EveryFolder(), "--browsing-path", "", "--extensions",
            ".pas,.pp,.inc", "sysutils"},
           {"/usr/bin/find", Tree(), "-iname", "sysutils*"});
    std::filesystem::remove(Settings);
}
BENCHMARK(BM_FindUnitBesideFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
