/*
 * Looks up fpc on the PATH, runs it twice with its standard output caught in a pipe, and parses
 * both texts into a target. Failure travels as empty text: a run that gives nothing leaves fields
 * of the target empty, and an empty version or compiler folder ends as nullopt. The caller waits
 * while both runs finish.
 */
#include "compiler/FpcOnPath.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The first executable file named Name in a folder of the PATH; "" when there is none.
std::string OnPath(const std::string& Name) {
    const char* Path = std::getenv("PATH");
    const std::string Folders = Path ? Path : "";
    for (size_t From = 0; From <= Folders.size();) {
        // At the last folder find gives npos, which min turns into the length: for "/bin:/opt" To
        // is 4, then 9, and From = 10 ends the loop.
        const size_t To = std::min(Folders.find(':', From), Folders.size());
        const std::string Dir = Folders.substr(From, To - From);
        From = To + 1;
        if (Dir.empty()) continue;  // never the current folder
        const std::string File = Dir + "/" + Name;
        struct stat St;
        // S_ISREG is needed because access with X_OK also succeeds for a folder that may be
        // searched.
        if (stat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(File.c_str(), X_OK) == 0) return File;
    }
    return "";
}

// What Program prints on its standard output given Args; "" when it cannot be run, and what it
// printed so far when it runs longer than ten seconds, after which it is killed.
std::string Ask(const std::string& Program, const std::vector<std::string>& Args) {
    int Pipe[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the copy that dup2 puts on its standard
    // output does not carry the flag.
    if (pipe2(Pipe, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
    for (const std::string& Arg : Args) Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    pid_t Child = 0;
    const int Error = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    // While this process holds the write end open, read cannot report end of file after the child
    // exits.
    close(Pipe[1]);
    std::string Output;
    if (Error == 0) {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Worked out anew each round, so a program that keeps printing in small pieces still
            // meets the deadline.
            const auto Left =
                std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
            pollfd Wait{Pipe[0], POLLIN, 0};
            if (Left.count() <= 0 || poll(&Wait, 1, int(Left.count())) == 0) {
                kill(Child, SIGKILL);
                // Drops the partial answer: a run cut off here gives "".
                Output.clear();
                break;
            }
            char Buffer[4096];
            const ssize_t Count = read(Pipe[0], Buffer, sizeof Buffer);
            if (Count < 0 && errno == EINTR) continue;
            if (Count <= 0) break;
            Output.append(Buffer, size_t(Count));
        }
        int Status = 0;
        // Collects the child after a kill as well, so that no zombie stays behind.
        while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {}
    }
    close(Pipe[0]);
    return Output;
}

}  // namespace

std::optional<TFpcTarget> InstalledFpcTarget() {
    const std::string Compiler = OnPath("fpc");
    if (Compiler.empty()) return std::nullopt;
    TFpcTarget Target = ParseFpcTarget(Ask(Compiler, {"-iTP", "-iTO", "-iV"}), Ask(Compiler, {"-PB"}));
    if (Target.Version.empty() || Target.CompilerDir.empty()) return std::nullopt;
    return Target;
}
