// Several processes on one registry file.
#include "platform/rtl/Registry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <thread>

// POSIX leaves the declaration of this variable to the program. It is handed to each child
// process, which is how the registry path set in SetUp reaches the writers.
extern char** environ;

namespace {

// Returns as soon as the child is started, or -1 if it could not be. The caller has to wait for
// the process afterwards, or it stays behind as a zombie.
pid_t StartHammer(int Id, int Count) {
    std::string Program = std::string(TOLVANE_BIN_DIR) + "/registry_hammer";
    std::string IdText = std::to_string(Id), CountText = std::to_string(Count);
    // The argument array needs writable char pointers and a closing null, hence data() on named
    // strings that outlive the spawn call.
    char* Argv[] = {Program.data(), IdText.data(), CountText.data(), nullptr};
    pid_t Pid = -1;
    if (posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv, environ) != 0) return -1;
    return Pid;
}

// Blocks until the process ends. Death by a signal gives -1, so a crashed writer cannot be taken
// for one that exited with 0.
int ExitCode(pid_t Pid) {
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// The text a writer must have stored for round I. It holds a quote, a backslash and a line break,
// which all need care in the file, and 200 more characters to make each write longer.
std::string Expected(int Id, int I) {
    return "\"" + std::to_string(Id) + "\\" + std::to_string(I) + ",\n" + std::string(200, '=');
}

class RegistryProcesses : public ::testing::Test {
protected:
    void SetUp() override { setenv("TOLVANE_IDE_REGISTRY", File.c_str(), 1); }
    TTempDir Dir;
    // The initializer uses Dir, so Dir has to stay declared above it.
    const std::string File = Dir / "registry.reg";
};

TEST_F(RegistryProcesses, ConcurrentWritersLoseNoValue) {
    // Fewer rounds where the sanitizers slow each writer down; six writers still interleave.
    constexpr int Writers = 6, Count = TOLVANE_SANITIZED ? 12 : 40;
    std::vector<pid_t> Pids;
    // All writers are started before the first wait, otherwise they would run one after another
    // and never compete for the file.
    for (int Id = 0; Id < Writers; ++Id) Pids.push_back(StartHammer(Id, Count));
    for (pid_t Pid : Pids) {
        ASSERT_GT(Pid, 0);
        EXPECT_EQ(ExitCode(Pid), 0);
    }
    TRegistry Shared(KEY_READ);
    ASSERT_TRUE(Shared.OpenKey("\\Software\\Hammer", false));
    for (int Id = 0; Id < Writers; ++Id) {
        TRegistry Own(KEY_READ);
        ASSERT_TRUE(Own.OpenKey("\\Software\\Hammer\\W" + std::to_string(Id), false));
        for (int I = 0; I < Count; ++I) {
            const std::string Suffix = std::to_string(Id) + "-" + std::to_string(I);
            // This stops the test at a lost value, because ReadInteger raises for a missing one.
            ASSERT_TRUE(Shared.ValueExists("P" + Suffix)) << Suffix;
            EXPECT_EQ(Shared.ReadInteger("P" + Suffix), I);
            EXPECT_EQ(Own.ReadString("S" + Suffix), Expected(Id, I));
        }
    }
}

TEST_F(RegistryProcesses, WriterKilledMidWriteLeavesAFileThatParses) {
    const pid_t Pid = StartHammer(7, 0);
    ASSERT_GT(Pid, 0);
    // Let it get well into its writes, then kill it wherever it is.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), Deadline) << "the writer made no progress";
        try {
            // A new registry object is opened in each round, so the file is looked at again while
            // the writer is busy. A half-written file would show up here as an exception.
            TRegistry Reg(KEY_READ);
            if (Reg.OpenKey("\\Software\\Hammer", false) && Reg.ValueExists("P7-30")) break;
        } catch (const ERegistryException& E) {
            FAIL() << "a reader saw a broken file: " << E.Message();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // SIGKILL cannot be caught, so the writer gets no chance to tidy up. The wait then makes sure
    // it is gone before the file is examined.
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);

    TRegistry Shared(KEY_READ);
    ASSERT_TRUE(Shared.OpenKey("\\Software\\Hammer", false));
    TRegistry Own(KEY_READ);
    ASSERT_TRUE(Own.OpenKey("\\Software\\Hammer\\W7", false));
    // Every write that completed is there, in order, and nothing after a gap.
    int Last = -1;
    while (Shared.ValueExists("P7-" + std::to_string(Last + 1))) ++Last;
    EXPECT_GE(Last, 30);
    EXPECT_FALSE(Shared.ValueExists("P7-" + std::to_string(Last + 2)));
    // The last round is left out, since the kill may have fallen between its two values.
    for (int I = 0; I < Last; ++I) EXPECT_EQ(Own.ReadString("S7-" + std::to_string(I)), Expected(7, I));

    TRegistry Writer(KEY_READ | KEY_WRITE);  // and the file takes writes again
    ASSERT_TRUE(Writer.OpenKey("\\Software\\Hammer", true));
    Writer.WriteInteger("After", 1);
    EXPECT_EQ(Writer.ReadInteger("After"), 1);
}

}  // namespace
