// tolvane-scan over the fixtures: its output is the library's answer, a file it cannot read
// gives a message and exit code 2, and wrong arguments the usage.

#include "scanning/uUsesParser.h"
#include "tests/scanning/ScanningTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Ends in a slash, so that a file name can be appended directly. On its own it names the
// directory, which the test for unreadable files makes use of.
const std::string kFixtures = std::string(TOLVANE_FIXTURES) + "/scanning/";

struct TRun {
    int ExitCode;
    std::string Out, Err;
};

// Binary mode keeps CR and LF bytes as they are, so positions found in the result match those the
// tool prints. A file that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arguments go to the shell as written, so callers put paths in single quotes themselves. The
// process id in the names keeps test processes that run side by side from overwriting each other's
// output; calls within one process reuse the names in turn.
TRun RunScan(const std::string& arguments) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const auto out = dir / ("tolvane-scan-test-" + tag + ".out");
    const auto err = dir / ("tolvane-scan-test-" + tag + ".err");
    const std::string command =
        std::string("'") + TOLVANE_SCAN_EXE + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. A tool that was ended by a signal
    // gives -1, which matches none of the expected codes. The files are read here, before they are
    // removed.
    TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

std::string ExpectedTokenLines(const std::string& text) {
    std::ostringstream s;
    for (const TTok& t : Tokenize(text)) s << TokenKindName(t.Kind) << " " << t.Position << " " << t.Length << "\n";
    return s.str();
}

const char* const kFixtureFiles[] = {"Tiny.pas", "DemoCrLf.pas", "DemoLf.pas", "DemoCr.pas", "Demo.dpr"};

TEST(TolvaneScan, TokensOfASmallFile) {
    const TRun run = RunScan("tokens '" + kFixtures + "Tiny.pas'");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    // The CR LF pair is one token of length 2 at position 7, so "end" starts at 9. The closing
    // token has length 0 and stands at 13, the size of the file.
    EXPECT_EQ(run.Out,
              "tkUnit 0 4\ntkWhitespace 4 1\ntkIdentifier 5 1\ntkSemicolon 6 1\ntkLineBreak 7 2\n"
              "tkEnd 9 3\ntkDot 12 1\ntkEndOfText 13 0\n");
}

TEST(TolvaneScan, TokensAreTheTokenizersForEveryFixture) {
    for (const char* name : kFixtureFiles) {
        SCOPED_TRACE(name);
        const TRun run = RunScan("tokens '" + kFixtures + name + "'");
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out, ExpectedTokenLines(Slurp(kFixtures + name)));
    }
}

TEST(TolvaneScan, SectionsOfUnitsInEveryLineEndStyle) {
    for (const char* name : {"DemoCrLf.pas", "DemoLf.pas", "DemoCr.pas"}) {
        SCOPED_TRACE(name);
        const std::string text = Slurp(kFixtures + name);
        const TRun run = RunScan(std::string("sections '") + kFixtures + name + "'");
        EXPECT_EQ(run.ExitCode, 0);
        std::ostringstream expected;
        // The words also occur earlier in the fixture, hence the third and fifth "uses" and the
        // second "implementation". The last two numbers belong to a program heading and are -1 for
        // a unit.
        expected << EndOf(text, "interface") << " " << StartOf(text, "uses", 3) << " "
                 << EndOf(text, "implementation", 2) << " " << StartOf(text, "uses", 5) << " -1 -1\n";
        EXPECT_EQ(run.Out, expected.str());
    }
}

TEST(TolvaneScan, SectionsOfAProgram) {
    const std::string text = Slurp(kFixtures + "Demo.dpr");
    const TRun run = RunScan("sections '" + kFixtures + "Demo.dpr'");
    EXPECT_EQ(run.ExitCode, 0);
    // The reverse of a unit: the four section positions are -1, followed by the end of the heading
    // and the start of its clause.
    EXPECT_EQ(run.Out,
              "-1 -1 -1 -1 " + std::to_string(EndOf(text, ";")) + " " + std::to_string(StartOf(text, "uses")) + "\n");
}

TEST(TolvaneScan, FindAnswersAsFindUsedUnit) {
    for (const char* name : {"DemoCrLf.pas", "DemoLf.pas", "DemoCr.pas"}) {
        SCOPED_TRACE(name);
        const std::string text = Slurp(kFixtures + name);
        EXPECT_EQ(RunScan(std::string("find '") + kFixtures + name + "' classes").Out,
                  std::to_string(StartOf(text, "Classes")) + " 0\n");
        EXPECT_EQ(RunScan(std::string("find '") + kFixtures + name + "' Windows").Out,
                  std::to_string(StartOf(text, "Windows")) + " 1\n");
        // With no match the position is -1, but a clause number is still printed, here 1.
        EXPECT_EQ(RunScan(std::string("find '") + kFixtures + name + "' Forms").Out, "-1 1\n");
    }
    const std::string program = Slurp(kFixtures + "Demo.dpr");
    EXPECT_EQ(RunScan("find '" + kFixtures + "Demo.dpr' Data").Out, std::to_string(StartOf(program, "Data")) + " 0\n");
}

TEST(TolvaneScan, FindMatchesWholeDottedNames) {
    const auto path = std::filesystem::temp_directory_path() / ("tolvane-scan-dotted-" + std::to_string(::getpid()));
    const std::string text = "unit U;\ninterface\nuses Core.Utils, Ui.Forms;\nimplementation\nuses Utils;\nend.\n";
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before the tool opens the file.
    std::ofstream(path, std::ios::binary) << text;
    const std::string file = "'" + path.string() + "' ";
    EXPECT_EQ(RunScan("find " + file + "core.utils").Out, std::to_string(StartOf(text, "Core")) + " 0\n");
    // The first "Utils" is the tail of Core.Utils and must not match, so the answer is the second
    // one, in clause 1.
    EXPECT_EQ(RunScan("find " + file + "Utils").Out, std::to_string(StartOf(text, "Utils", 2)) + " 1\n");
    EXPECT_EQ(RunScan("find " + file + "Forms").Out, "-1 1\n");
    std::filesystem::remove(path);
}

TEST(TolvaneScan, UnreadableFileGivesAMessageAndExitCode2) {
    // The second path is the fixtures directory: it exists but has no text to read, and must be
    // refused like a missing file.
    for (const std::string& path : {kFixtures + "NoSuchFile.pas", kFixtures}) {
        SCOPED_TRACE(path);
        const TRun run = RunScan("tokens '" + path + "'");
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("cannot read " + path), std::string::npos) << run.Err;
    }
    EXPECT_EQ(RunScan("sections '" + kFixtures + "NoSuchFile.pas'").ExitCode, 2);
    EXPECT_EQ(RunScan("find '" + kFixtures + "NoSuchFile.pas' A").ExitCode, 2);
}

TEST(TolvaneScan, WrongArgumentsShowTheUsageVersionTheVersion) {
    // Exit code 1 stands for wrong arguments, apart from 2 for an unreadable file. An extra
    // argument is wrong as well, even after --version.
    for (const char* arguments : {"", "tokens", "scan x", "find x", "tokens a b", "--version x"}) {
        SCOPED_TRACE(arguments);
        const TRun run = RunScan(arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("usage: tolvane-scan"), std::string::npos);
    }
    const TRun run = RunScan("--version");
    EXPECT_EQ(run.ExitCode, 0);
    // Adjacent literals are joined by the compiler, so TOLVANE_VERSION has to be defined as a
    // string literal.
    EXPECT_EQ(run.Out, "tolvane-scan " TOLVANE_VERSION "\n");
}

}  // namespace
