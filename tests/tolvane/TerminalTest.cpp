// A question without its flag, when standard input is a terminal: asked there,
// and the typed answer taken.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Code keeps -1 when the terminal or a pipe cannot be made, and a child ended by a signal gives -1
// too. Exit codes run from 0 to 255, so neither case can pass for a finished run.
struct TTerminalRun {
    int Code = -1;
    std::string Out, Err;
};

std::string ReadAll(int Fd) {
    std::string Text;
    char Buffer[4096];
    // Reads until end of file, which a pipe reports only when every write end is closed. The
    // parent must therefore close its own write ends before calling this.
    for (ssize_t N; (N = read(Fd, Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, size_t(N));
    close(Fd);
    return Text;
}

// Runs tolvane with a terminal as standard input, on which Typed is typed.
TTerminalRun RunOnTerminal(const std::vector<std::string>& Args, const std::string& Typed) {
    int Master, Slave, Out[2], Err[2];
    if (openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0 || pipe(Out) != 0 || pipe(Err) != 0) return {};
    const std::string Program = std::string(TOLVANE_BIN_DIR) + "/tolvane";
    const pid_t Child = fork();
    if (Child == 0) {
        dup2(Slave, 0);
        dup2(Out[1], 1);
        dup2(Err[1], 2);
        for (int Fd : {Master, Slave, Out[0], Out[1], Err[0], Err[1]}) close(Fd);
        std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
        for (const std::string& Arg : Args) Argv.push_back(const_cast<char*>(Arg.c_str()));
        Argv.push_back(nullptr);
        execv(Program.c_str(), Argv.data());
        // Reached only if execv fails. _exit ends the child at once, without running the exit
        // handlers or flushing the buffers it inherited from the test process.
        _exit(127);
    }
    // The child has its own copies by now. If the parent kept Out[1] or Err[1] open, ReadAll would
    // wait forever.
    close(Slave);
    close(Out[1]);
    close(Err[1]);
    (void)!write(Master, Typed.data(), Typed.size());
    TTerminalRun Run;
    Run.Out = ReadAll(Out[0]);
    Run.Err = ReadAll(Err[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    // Closed only after the child has ended, because closing the master hangs up the terminal the
    // child reads from. What was typed waits in the terminal until the child asks for it.
    close(Master);
    Run.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return Run;
}

const char* const Unit = "unit Main;\n\ninterface\n\nuses Lists;\n\nimplementation\n\nuses SysUtils;\n\nend.\n";

TEST(Terminal, TheMoveQuestionIsAskedAndAnswered) {
    struct Case {
        const char* Typed;
        int Code;
        const char* Interface;  // the interface clause afterwards
    };
    // The first case agrees at once and the unit joins the interface clause. In the second,
    // "maybe" is no answer, so the "n" on the next line decides: exit code 1 and the clause as it
    // was.
    for (const Case& C : {Case{"y\n", 0, "uses Lists, SysUtils;"}, Case{"maybe\nn\n", 1, "uses Lists;"}}) {
        SCOPED_TRACE(C.Typed);
        TTempDir Disk;
        Disk.File("Main.pas", Unit);
        TTerminalRun Run = RunOnTerminal({"add-unit", Disk / "Main.pas", "SysUtils"}, C.Typed);
        EXPECT_EQ(Run.Code, C.Code);
        EXPECT_NE(Run.Err.find("Unit SysUtils is already used in the implementation part.\n"
                               "Would you like to move the unit to the interface part? [y/n/c]"),
                  std::string::npos)
            << Run.Err;
        EXPECT_EQ(Run.Err.find("--move"), std::string::npos) << "somebody was asked: no flag to name";
        EXPECT_NE(Disk.Read("Main.pas").find(C.Interface), std::string::npos) << Disk.Read("Main.pas");
    }
}

}  // namespace
