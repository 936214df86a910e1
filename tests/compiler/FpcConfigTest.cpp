// FpcConfig against the installed compiler: for Debian's own configuration and small crafted ones
// (an #INCLUDE, nested #IFDEFs, a wildcard, macros, ~, #CFGDIR, -n), the file read and the unit
// path are what `fpc -vt` prints; and bad input is passed over with a note.

#include "compiler/FpcConfig.h"
#include "tests/compiler/InstalledFpc.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// @T@ in a file's text or an argument stands for the test's folder.
std::string Placed(std::string Text, const std::string& Root) {
    // Each search starts again at the front, so Root must not contain the mark itself. Root ends
    // in a slash, which is why the marks are followed directly by a name: with /tmp/x/ as Root,
    // -Fu@T@a becomes -Fu/tmp/x/a.
    for (size_t At; (At = Text.find("@T@")) != std::string::npos;) Text.replace(At, 3, Root);
    return Text;
}

// One folder tree, command line and environment to try. It holds no expected result: the
// compiler's own output for the same input is the expectation.
struct TConfigCase {
    const char* Name;
    std::map<std::string, std::string> Files;  // under the test's folder; a name ending in '/' a folder
    std::vector<std::string> Args;
    TEnvironment Env;  // HOME is the test's home/ unless given
};

const TConfigCase ConfigCases[] = {
    {"Debian's own file, a command line folder before it, ~/.fppkg's wildcard",
     {{"lib/", ""}, {"home/.fppkg/lib/fpc/@VERSION@/units/@TARGET@/mypkg/", ""}},
     {"-Fu@T@lib"},
     {}},
    {"$LINUXUNITS and $FPCDIR's runtime units after the file's",
     {{"work/fpc.cfg", "-Fu@T@a\n"}, {"a/", ""}, {"env/", ""}, {"fpcdir/units/@TARGET@/rtl/", ""}},
     {},
     {{"LINUXUNITS", "@T@env"}, {"FPCDIR", "@T@fpcdir"}}},
    {"the working folder's file, read before every other",
     {{"work/fpc.cfg", "-Fu@T@a\n-Fu@T@b\n"}, {"a/", ""}, {"b/", ""}, {"c/", ""}},
     {"-Fu@T@c", "-Fu@T@a"},
     {}},
    {"nested #IFDEFs with the target's defines, #DEFINE, #UNDEF and #ELSE",
     {{"work/fpc.cfg",
       "#IFDEF CPUX86_64\n"
       "  #IFDEF linux\n    -Fu@T@linux64\n  #ELSE\n    -Fu@T@other\n  #ENDIF\n"
       "#ENDIF\n"
       "#ifndef unix\n-Fu@T@notunix\n#endif\n"
       "#DEFINE MINE\n#IFDEF MINE\n-Fu@T@mine\n#ENDIF\n"
       "#UNDEF MINE\n#IFDEF MINE\n-Fu@T@gone\n#ELSE\n-Fu@T@undone\n#ENDIF\n"
       "#IFDEF FROMCOMMANDLINE\n-Fu@T@fromline\n#ENDIF\n"
       "#WRITE Hello\n# a comment\n; another\n"},
      {"linux64/", ""},
      {"other/", ""},
      {"notunix/", ""},
      {"mine/", ""},
      {"gone/", ""},
      {"undone/", ""},
      {"fromline/", ""}},
     {"-dFROMCOMMANDLINE"},
     {}},
    {"an #INCLUDE found by #CFGDIR, and Debian's file included",
     {{"work/fpc.cfg", "#CFGDIR @T@cfg\n#INCLUDE extra.cfg\n#INCLUDE /etc/fpc.cfg\n-Fu@T@last\n"},
      {"cfg/extra.cfg", "-Fu@T@inc1;@T@inc2\n"},
      {"inc1/", ""},
      {"inc2/", ""},
      {"last/", ""}},
     {},
     {}},
    {"a wildcard's folders in reverse listing order, a folder already there kept where it is",
     {{"work/fpc.cfg", "-Fu@T@units/*\n-Fu@T@units/beta\n-Fu@T@units/*/sub\n"},
      {"units/alpha/sub/", ""},
      {"units/beta/", ""},
      {"units/gamma/", ""},
      {"units/delta/sub/", ""},
      {"units/file.txt", ""}},
     {},
     {}},
    {"macros, ~ and an environment variable in the home folder's file",
     {{"home/.fpc.cfg", "-Fu~/units/$fpcversion/$FPCTARGET\n-Fu@T@$FPCCPU-$fpcos\n-Fu$MYUNITS$/x\n"},
      {"home/units/@VERSION@/@TARGET@/", ""},
      {"@CPU@-@OS@/", ""},
      {"mine/x/", ""}},
     {},
     {{"MYUNITS", "@T@mine"}}},
    {"$PPC_CONFIG_PATH's file when the home folder has none",
     {{"conf/fpc.cfg", "-Fu@T@fromconf\n"}, {"fromconf/", ""}},
     {},
     {{"PPC_CONFIG_PATH", "@T@conf"}}},
    {"-n reads no file", {{"work/fpc.cfg", "-Fu@T@a\n"}, {"a/", ""}, {"b/", ""}}, {"-n", "-Fu@T@b"}, {}},
};

using FpcConfigTest = TWithInstalledFpc;

// Builds each case's tree in a fresh folder, then gives the same arguments, working folder and
// environment to ReadFpcConfig and to the real compiler and compares the two.
TEST_F(FpcConfigTest, UnitPathIsWhatTheCompilerPrints) {
    for (const TConfigCase& Case : ConfigCases) {
        SCOPED_TRACE(Case.Name);
        TTempDir Temp;
        // Fills in the test's folder first and then the installed target's marks, so the cases
        // hold for whichever version is installed. With 3.2.2 for x86_64-linux,
        // units/@VERSION@/@TARGET@/ becomes units/3.2.2/x86_64-linux/.
        auto Text = [&](const std::string& S) {
            std::string Out = Placed(S, Temp.Root());
            for (auto [Key, Value] : std::map<std::string, std::string>{{"@VERSION@", Target.Version},
                                                                        {"@TARGET@", Target.Full()},
                                                                        {"@CPU@", Target.Cpu},
                                                                        {"@OS@", Target.Os}})
                for (size_t At; (At = Out.find(Key)) != std::string::npos;) Out.replace(At, Key.size(), Value);
            return Out;
        };
        Temp.Dir("home");
        Temp.File("work/p.pas", "program p; begin end.\n");
        Temp.Dir("work/out");
        for (const auto& [Name, Content] : Case.Files)
            if (Name.back() == '/')
                Temp.Dir(Text(Name));
            else
                Temp.File(Text(Name), Text(Content));
        // Set first, so that a case's own HOME would replace it. RunFpc passes on only this map
        // and PATH, which keeps the home folder of whoever runs the tests out of the result.
        TEnvironment Env{{"HOME", Temp / "home"}};
        for (const auto& [Name, Value] : Case.Env) Env[Name] = Text(Value);
        std::vector<std::string> Args;
        for (const std::string& Arg : Case.Args) Args.push_back(Text(Arg));

        TFpcOptions Options;
        Options.Target = Target;
        Options.Arguments = Args;
        Options.CurrentDir = Temp / "work/";
        Options.Environment = EnvironmentOf(Env);
        TFpcConfig Config = ReadFpcConfig(Options);

        // Options.Arguments already has its copy, so these reach the compiler alone: -vt makes it
        // print the lines compared below, and -FUout sends its unit output to work/out.
        Args.insert(Args.end(), {"-vt", "-FUout", "p.pas"});
        std::string Printed = RunFpc(Temp / "work", Args, Env);
        EXPECT_EQ(Config.Searched, LinesAfter(Printed, "Configfile search: ", Temp / "work/")) << Printed;
        std::vector<std::string> Read = LinesAfter(Printed, "Reading options from file ", Temp / "work/");
        // With no such line, as when -n stops the reading, File must be empty.
        EXPECT_EQ(Config.File, Read.empty() ? "" : Read.front()) << Printed;
        // The vectors are compared element by element, so the order of the folders counts as much
        // as their presence.
        EXPECT_EQ(Config.UnitPath, LinesAfter(Printed, "Using unit path: ", Temp / "work/")) << Printed;
    }
}

TEST(FpcConfigBadInput, IsPassedOverWithANote) {
    TTempDir Temp;
    // The folder comes before the line that includes the file again, so it must still reach the
    // unit path although the inner include is refused.
    Temp.File("loop.cfg", "-Fu" + Temp.Root() + "a\n#INCLUDE " + Temp.Root() + "loop.cfg\n");
    Temp.File("unreadable.cfg", "-Fu/nowhere\n");
    chmod((Temp / "unreadable.cfg").c_str(), 0);
    // 2 << 20 is 2,097,152 characters, all on one line.
    std::string Huge(2 << 20, '#');
    Temp.File("huge.cfg", Huge);
    // Opening a fifo to read normally blocks until a writer comes, and none does here; the reader
    // has to notice the file's type or the test would hang.
    mkfifo((Temp / "fifo.cfg").c_str(), 0600);
    Temp.Dir("a");
    Temp.Dir("b");
    // Besides the five includes, this has an #ENDIF and an #ELSE with nothing open, a line that is
    // no option, and an #IFDEF left open at the end. The -Fu after the bad lines shows that
    // reading goes on past them.
    Temp.File("work/fpc.cfg", "#INCLUDE " + Temp.Root() + "loop.cfg\n#INCLUDE " + Temp.Root() +
                                  "unreadable.cfg\n"
                                  "#INCLUDE " +
                                  Temp.Root() + "huge.cfg\n#INCLUDE " + Temp.Root() + "missing.cfg\n#INCLUDE " +
                                  Temp.Root() +
                                  "fifo.cfg\n"
                                  "#ENDIF\n#ELSE\nnot an option\n-Fu" +
                                  Temp.Root() + "b\n#IFDEF NEVER\n");
    TFpcOptions Options;
    // A fixed target, so that this test runs without an installed compiler.
    Options.Target = {"x86_64", "linux", "3.2.2", ""};
    Options.CurrentDir = Temp / "work/";
    // Each lookup answers nothing, so no variable of the real environment plays a part.
    Options.Environment = EnvironmentOf({});
    TFpcConfig Config = ReadFpcConfig(Options);

    // The folder b, read after a, is expected in front of it. /nowhere must be missing even for
    // root, who can read unreadable.cfg despite its mode.
    EXPECT_EQ(Config.UnitPath, (std::vector<std::string>{Temp / "b/", Temp / "a/"}));
    auto Noted = [&](const std::string& Text) { EXPECT_THAT(Config.Notes, Contains(HasSubstr(Text))) << Text; };
    Noted("loop.cfg: passed over, it includes itself");
    // Root reads a file whatever its mode, so the note is expected from other users only.
    if (geteuid() != 0) Noted("unreadable.cfg: passed over, cannot be read");
    Noted("huge.cfg: passed over, larger than");
    Noted("missing.cfg: passed over, cannot be read");
    Noted("fifo.cfg: passed over, not a regular file");
    Noted("#ENDIF without #IFDEF");
    Noted("#ELSE without #IFDEF");
    Noted("not an option: not an option");
    Noted("an #IFDEF without #ENDIF");
}

TEST(FpcConfigDefaults, TargetAndDefinesFromWhatTheCompilerSays) {
    // The first text has the form of what fpc prints for -iTP -iTO -iV; the second, for -PB, is
    // left empty.
    TFpcTarget Target = ParseFpcTarget("x86_64 linux 3.2.2\n", "");
    EXPECT_EQ(Target.Full(), "x86_64-linux");
    EXPECT_EQ(Target.Version, "3.2.2");
    std::vector<std::string> Defines = DefaultDefines(Target);
    // Version 3.2.2 gives one define for each length of its prefix: VER3, VER3_2 and VER3_2_2.
    for (const char* Name : {"FPC", "VER3", "VER3_2", "VER3_2_2", "CPUX86_64", "CPUAMD64", "CPU64", "LINUX", "UNIX"})
        EXPECT_THAT(Defines, Contains(std::string(Name)));
    // The ~ becomes /home/me, a/.. cancels out and the single dot goes. The relative name below is
    // put after /work/ and keeps its closing slash.
    EXPECT_EQ(ExpandFpcName("~/a/../b/./c", "/work/", "/home/me"), "/home/me/b/c");
    EXPECT_EQ(ExpandFpcName("sub/", "/work/", ""), "/work/sub/");
}

}  // namespace
