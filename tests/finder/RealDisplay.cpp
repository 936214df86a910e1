#include "tests/finder/RealDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);
constexpr int NotInstalled = 127;

// Runs Program with Args; its output goes nowhere, KeepFd stays open in it.
pid_t Spawn(const std::vector<std::string>& Args, const std::string& Display, int KeepFd = -1) {
    std::vector<char*> Argv;
    for (const std::string& Arg : Args) Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    const pid_t Parent = getpid();
    const pid_t Pid = fork();
    if (Pid != 0) return Pid;
    // Ends with the test, also one that is killed before it can stop it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != Parent) _exit(1);
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, STDIN_FILENO);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    for (int Fd = 3; Fd < 256; ++Fd)
        if (Fd != KeepFd) close(Fd);
    if (!Display.empty()) setenv("DISPLAY", Display.c_str(), 1);
    execvp(Argv[0], Argv.data());
    _exit(NotInstalled);
}

// The reason a child that should still run has ended, or "" while it runs.
std::string Ended(pid_t& Pid, const std::string& Program) {
    int Status = 0;
    if (waitpid(Pid, &Status, WNOHANG) != Pid) return {};
    Pid = -1;
    if (WIFEXITED(Status) && WEXITSTATUS(Status) == NotInstalled) return Program + " is not installed";
    return Program + " ended at start";
}

// A server that shuts down may wait on a client that is this very process, no longer reading:
// what has not ended two seconds after SIGTERM is killed.
void Stop(pid_t& Pid) {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (waitpid(Pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > Deadline) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Pid = -1;
}

}  // namespace

TRealDisplay::TRealDisplay() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "display-XXXXXX").string();
    FDir = mkdtemp(Pattern.data());
    if (StartServer()) StartWindowManager();
}

TRealDisplay::~TRealDisplay() {
    Stop(FWindowManager);
    Stop(FServer);
    std::error_code Ignored;
    std::filesystem::remove_all(FDir, Ignored);
}

// The server picks a free display itself and writes its number to the pipe.
bool TRealDisplay::StartServer() {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
        FFailure = "no pipe for Xvfb";
        return false;
    }
    FServer = Spawn({"Xvfb", "-displayfd", std::to_string(Pipe[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                    "", Pipe[1]);
    close(Pipe[1]);
    std::string Number;
    const auto Deadline = std::chrono::steady_clock::now() + StartTimeout;
    for (char C = 0; C != '\n' && std::chrono::steady_clock::now() < Deadline;) {
        pollfd Poll{Pipe[0], POLLIN, 0};
        if (poll(&Poll, 1, 100) <= 0) continue;
        if (read(Pipe[0], &C, 1) != 1) break;
        if (C >= '0' && C <= '9') Number += C;
    }
    close(Pipe[0]);
    if (Number.empty()) {
        FFailure = Ended(FServer, "Xvfb");
        if (FFailure.empty()) FFailure = "Xvfb gave no display";
        return false;
    }
    FName = ":" + Number;
    return true;
}

// openbox runs its start-up command once it manages the screen.
bool TRealDisplay::StartWindowManager() {
    const std::string Ready = FDir + "/ready";
    FWindowManager = Spawn({"openbox", "--sm-disable", "--startup", "touch " + Ready}, FName);
    const auto Deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (!std::filesystem::exists(Ready)) {
        FFailure = Ended(FWindowManager, "openbox");
        if (FFailure.empty() && std::chrono::steady_clock::now() > Deadline) FFailure = "openbox did not start";
        if (!FFailure.empty()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void TRealDisplayEnvironment::SetUp() {
    if (UnderThreadSanitizer) return;
    Display = std::make_unique<TRealDisplay>();
    if (!Display->Running()) return;
    setenv("DISPLAY", Display->Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    BeforeApplication();
    static int Argc = 1;
    static char Name[] = "tolvane-tests";
    static char* Argv[] = {Name, nullptr};
    FApplication = std::make_unique<QApplication>(Argc, Argv);
}

void TRealDisplayEnvironment::TearDown() {
    FApplication.reset();
    Display.reset();
}

std::string TRealDisplayEnvironment::Unavailable() {
    if (UnderThreadSanitizer) return "not under ThreadSanitizer";
    if (!Display || !Display->Running()) return "no real display: " + (Display ? Display->Failure() : std::string());
    return {};
}
