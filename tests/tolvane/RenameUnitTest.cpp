// rename-unit through the program: killed at any moment it leaves a project that
// builds; the new name keeps the unit's extension and is a unit name; a file it
// could not read is a problem, not a result; and a read-only unit is renamed by
// any user with --yes.
#include "tests/support/RenameProject.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sstream>

namespace {

// Runs tolvane's rename-unit on small projects in temporary folders and checks the files left
// behind, the exit code and the printed lines. Where a test needs the process itself, StartTolvane
// forks it and hands back its id, and Wait must then collect it; the other tests go through
// RunTolvane, which returns code and output together. Exit codes 126 and 127 from StartTolvane
// mean the child did not get as far as running the program.
constexpr uid_t Nobody = 65534;

// tolvane in a child process of its own, in Dir, standard input not a terminal, its
// output to Out and Err (or nowhere), as the user nobody when asked.
pid_t StartTolvane(const std::vector<std::string>& Args, const std::string& Dir, const std::string& Out = "/dev/null",
                   const std::string& Err = "/dev/null", bool AsNobody = false) {
    const std::string Program = std::string(TOLVANE_BIN_DIR) + "/tolvane";
    const pid_t Child = fork();
    // The parent leaves here, with -1 if the fork failed. Everything below runs in the child and
    // has to end in execv or _exit, or a second copy of the test run would carry on.
    if (Child != 0) return Child;
    const int In = open("/dev/null", O_RDONLY);
    // Opened before the change of folder and of user: a relative path still counts from the test's
    // own folder, and nobody needs no right to create files there.
    const int OutFd = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int ErrFd = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (In < 0 || OutFd < 0 || ErrFd < 0 || dup2(In, 0) < 0 || dup2(OutFd, 1) < 0 || dup2(ErrFd, 2) < 0) _exit(127);
    if (chdir(Dir.c_str()) != 0) _exit(127);
    // The group goes first, because after setuid has given up root, setgid would be refused.
    if (AsNobody && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(126);
    // This user's settings, which nobody may not read: none.
    if (AsNobody) setenv("TOLVANE_IDE_REGISTRY", (Dir + "/settings.reg").c_str(), 1);
    std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
    for (const std::string& Arg : Args) Argv.push_back(const_cast<char*>(Arg.c_str()));
    // execv finds the end of the arguments by this null. The pointers before it borrow from
    // Program and Args, which live until the new program replaces the child.
    Argv.push_back(nullptr);
    execv(Program.c_str(), Argv.data());
    _exit(127);
}

// Gives the exit code, or -1 when the child died by a signal or could not be waited for.
int Wait(pid_t Child) {
    int Status = 0;
    if (waitpid(Child, &Status, 0) != Child) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::vector<std::string> LinesOf(const std::string& FileName) {
    std::vector<std::string> Lines;
    std::istringstream In(ReadTextFile(FileName));
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
}

// Shared by the timed run and the killed ones, so the time measured fits the work that is cut
// short.
const std::vector<std::string> RenameBig = {"rename-unit", "Big.pas", "Huge", "--project", "Prj.dpr", "--yes"};

TEST(RenameUnitKilled, TheProjectOnDiskStillBuilds) {
    TProjectOnDisk Project("Prj.dpr");
    // One whole run first: how long it takes here, and where it ends.
    std::chrono::microseconds Whole;
    {
        TTempDir Dir;
        WriteBigProject(Dir, 12);
        const auto Begin = std::chrono::steady_clock::now();
        ASSERT_EQ(Wait(StartTolvane(RenameBig, Dir.Root())), 0);
        Whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Begin);
        EXPECT_FALSE(Dir.Exists("Big.pas"));
        EXPECT_NE(Dir.Read("Prj.dpr").find("Huge in 'Huge.pas'"), std::string::npos);
        EXPECT_EQ(Project.Problem(Dir.Root()), "");
    }
    // The fixed seed repeats the same fractions of the run's length; where a kill lands still
    // varies with the machine's scheduling.
    std::mt19937 Random(20270102);
    for (int Round = 0; Round < 100; ++Round) {
        TTempDir Dir;
        WriteBigProject(Dir, 12);
        const pid_t Child = StartTolvane(RenameBig, Dir.Root());
        ASSERT_GT(Child, 0);
        // From no delay up to the whole run's time, so a kill may come before the program has
        // started or after it has finished.
        usleep(std::uniform_int_distribution<useconds_t>(0, useconds_t(Whole.count()))(Random));
        kill(Child, SIGKILL);
        // Until this call the child's id cannot pass to another process, so the kill is harmless
        // if it had already ended. Its result is ignored, since both endings are allowed; after it
        // nothing writes to the folder being checked.
        Wait(Child);
        ASSERT_EQ(Project.Problem(Dir.Root(), Child), "") << "round " << Round;
    }
    RecordProperty("CutSaves", Project.CutSaves());
    RecordProperty("Compiles", Project.Compiles());
}

TEST(RenameUnitNames, ADottedNameKeepsTheUnitsExtension) {
    TTempDir Dir;
    Dir.File("P.dpr", "program P;\n\nuses\n  U in 'U.pas';\n\nbegin\n  U.Run;\nend.\n");
    Dir.File("U.pas",
             "unit U;\n\ninterface\n\nprocedure Run;\n\nimplementation\n\nprocedure Run;\nbegin\nend;\n\nend.\n");

    TToolRun Run = RunTolvane({"rename-unit", "U.pas", "Ok.Dotted", "--project", "P.dpr", "--yes"}, Dir.Root());

    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Err, std::vector<std::string>());
    EXPECT_EQ(Run.Out, std::vector<std::string>{Dir / "P.dpr(7,3): Replaced U with Ok.Dotted"});
    EXPECT_FALSE(Dir.Exists("U.pas"));
    // "unit Ok.Dotted;" is 15 characters long.
    EXPECT_EQ(Dir.Read("Ok.Dotted.pas").substr(0, 15), "unit Ok.Dotted;");
    EXPECT_EQ(Dir.Read("P.dpr"),
              "program P;\n\nuses\n  Ok.Dotted in 'Ok.Dotted.pas';\n\nbegin\n  Ok.Dotted.Run;\nend.\n");
    EXPECT_EQ(TProjectOnDisk("P.dpr").Problem(Dir.Root()), "");
}

TEST(RenameUnitProblems, AFileTheScanCannotReadIsAProblemNotAResult) {
    TTempDir Dir;
    Dir.File("P.dpr",
             "program P;\n\nuses\n  Missing in 'Missing.pas',\n  Pipe in 'Pipe.pas',\n  U in 'U.pas',\n"
             "  V in 'V.pas';\n\nbegin\nend.\n");
    Dir.File("U.pas", "unit U;\n\ninterface\n\nimplementation\n\nend.\n");
    Dir.File("V.pas", "unit V;\n\ninterface\n\nuses U;\n\nimplementation\n\nend.\n");
    // A plain open of a pipe for reading waits for a writer, and none ever comes here, so a scan
    // that tried it would hang.
    ASSERT_EQ(mkfifo((Dir / "Pipe.pas").c_str(), 0600), 0);

    TToolRun Run = RunTolvane({"rename-unit", "U.pas", "W", "--project", "P.dpr", "--yes"}, Dir.Root());

    // The code is 2 although the rename went through: V.pas is corrected and U.pas has become
    // W.pas.
    EXPECT_EQ(Run.Code, 2);
    EXPECT_EQ(Run.Out, std::vector<std::string>{Dir / "V.pas(5,6): Replaced U with W"});
    EXPECT_EQ(Run.Err,
              (std::vector<std::string>{
                  Dir / "Missing.pas: Cannot open file \"" + Dir / "Missing.pas" + "\". No such file or directory",
                  Dir / "Pipe.pas: Cannot open file \"" + Dir / "Pipe.pas" + "\". It is not a regular file",
              }));
    EXPECT_TRUE(Dir.Exists("W.pas"));
    EXPECT_FALSE(Dir.Exists("U.pas"));
}

// As root and, where the test can become it, as an ordinary user: read-only says nothing
// of whether a file's folder lets it be deleted.
TEST(RenameUnitQuestions, AReadOnlyUnitIsRenamedWithYesByAnyUser) {
    std::vector<bool> Users = {false};  // whether as nobody
    // Only root can change to another user; anyone else runs just the first round.
    if (geteuid() == 0) Users.push_back(true);
    for (const bool AsNobody : Users) {
        for (const bool Yes : {false, true}) {
            SCOPED_TRACE(std::string(AsNobody ? "as nobody" : "as this user") + (Yes ? ", --yes" : ""));
            // The output files get a folder of their own, which stays the test user's and keeps
            // them out of the one being renamed in.
            TTempDir Dir, Output;
            Dir.File("R.pas", "unit R;\n\ninterface\n\nimplementation\n\nend.\n");
            ASSERT_EQ(chmod((Dir / "R.pas").c_str(), 0444), 0);
            if (AsNobody) {
                // Creating and deleting files takes write permission on the folder, so nobody has
                // to own it as well as the unit.
                ASSERT_EQ(chown(Dir.Root().c_str(), Nobody, Nobody), 0);
                ASSERT_EQ(chown((Dir / "R.pas").c_str(), Nobody, Nobody), 0);
            }
            std::vector<std::string> Args = {"rename-unit", "R.pas", "R2"};
            if (Yes) Args.push_back("--yes");

            const int Code = Wait(StartTolvane(Args, Dir.Root(), Output / "out", Output / "err", AsNobody));

            ASSERT_NE(Code, 126) << "could not become nobody";
            // Without --yes the new file is still written, but the old one stays and the code is
            // 1.
            EXPECT_EQ(Code, Yes ? 0 : 1);
            EXPECT_TRUE(Dir.Exists("R2.pas"));
            EXPECT_EQ(Dir.Exists("R.pas"), !Yes);
            EXPECT_EQ(LinesOf(Output / "err"),
                      Yes ? std::vector<std::string>()
                          : std::vector<std::string>{Dir / "R.pas: File " + Dir / "R.pas" +
                                                     " is read only. Kept; --yes deletes it."});
            // No project is named and no other file refers to R, so there is no replacement to
            // report.
            EXPECT_EQ(LinesOf(Output / "out"), std::vector<std::string>());
        }
    }
}

}  // namespace
