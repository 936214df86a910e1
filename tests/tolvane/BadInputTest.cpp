// Bad input through the tolvane program: each case a clear message, the exit
// code it calls for, and nothing on disk changed; a save that fails; and a
// question that no flag answers, with nobody to ask, answered as nothing is changed.
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Main.pas in several tests. Its length is also the byte limit in the failed-save test, so any
// text added to it there goes past the limit.
const char* const Unit = "unit Main;\n\ninterface\n\nuses Lists;\n\nimplementation\n\nend.\n";

// Message is only a part of the line because the rest may hold the temporary folder's path, which
// differs from run to run.
struct TBadCase {
    const char* Name;
    std::vector<std::string> Args;  // "@" stands for the temporary folder
    int ExitCode;
    const char* Message;  // a part of the one line on standard error
};

TEST(BadInput, ClearMessageRightExitCodeNothingChanged) {
    // Similar faults can have different codes, so each case states its own: add-unit answers 2 for
    // the name 9Lives, rename-unit 1 for 1bad.
    const TBadCase Cases[] = {
        {"a missing file", {"add-unit", "@Gone.pas", "Tools"}, 2, "Gone.pas: cannot read: No such file"},
        {"a binary file", {"add-unit", "@Binary.pas", "Tools"}, 2, "Binary.pas: is a binary file"},
        {"a directory", {"add-unit", "@Folder.pas", "Tools"}, 2, "Folder.pas: is a directory"},
        {"an unwritable file",
         {"add-unit", "@ReadOnly.pas", "Tools"},
         2,
         "ReadOnly.pas: cannot be written: It is read-only"},
        {"an unknown flag", {"add-unit", "@Main.pas", "Tools", "--sideways"}, 2, "unknown option '--sideways'"},
        {"a flag without its value", {"find-unit", "Tools", "--library-path"}, 2, "'--library-path' needs a value"},
        {"exclusive flags",
         {"add-unit", "@Main.pas", "Tools", "--interface", "--implementation"},
         2,
         "exclude each other"},
        {"an unknown command", {"remove-unit", "@Main.pas"}, 2, "unknown command 'remove-unit'"},
        {"no unit to add", {"add-unit", "@Main.pas"}, 2, "at least one unit name"},
        {"a file of another kind", {"add-unit", "@Notes.txt", "Tools"}, 2, ".pas, .pp, .dpr and .lpr files only"},
        {"a file of another kind renamed", {"rename-unit", "@Notes.txt", "Renamed"}, 2, "only units (.pas, .pp)"},
        {"a unit name that is not an identifier",
         {"add-unit", "@Main.pas", "Tools", "9Lives"},
         2,
         "'9Lives' is not a unit name"},
        {"a new name that is not an identifier",
         {"rename-unit", "@Main.pas", "Main Two"},
         1,
         "'Main Two' is not a unit name"},
        {"the folder as the new name", {"rename-unit", "@Main.pas", "."}, 1, "'.' is not a unit name"},
        {"the folder above as the new name", {"rename-unit", "@Main.pas", ".."}, 1, "'..' is not a unit name"},
        {"an empty new name", {"rename-unit", "@Main.pas", ""}, 1, "'' is not a unit name"},
        {"a new name in another folder, ending in '/'", {"rename-unit", "@Main.pas", "@"}, 1, "'' is not a unit name"},
        {"a new name with a leading digit", {"rename-unit", "@Main.pas", "1bad"}, 1, "'1bad' is not a unit name"},
        {"a new name taken by another file", {"rename-unit", "@Main.pas", "Other"}, 1, "exists already"},
        {"the same file under another name",
         {"rename-unit", "@Main.pas", "@link/Main.pas"},
         1,
         "already has that name"},
        {"a missing project",
         {"rename-unit", "@Main.pas", "Tools", "--project", "@Gone.dpr", "--yes"},
         2,
         "Gone.dpr: cannot read"},
        {"a project's references without --yes",
         {"rename-unit", "@Main.pas", "Tools", "--project", "@App.dpr"},
         1,
         "needs --yes"},
        {"a unit found nowhere",
         {"find-unit", "--library-path", "@", "--browsing-path", "", "Nowhere"},
         1,
         "Nowhere: not found"},
        {"a folder to search that is not there",
         {"find-project", "--path", "@Gone", "App"},
         2,
         "Gone: the folder does not exist"},
        {"a file as a folder to search",
         {"find-project", "--path", "@Main.pas", "App"},
         2,
         "Main.pas: is not a folder"},
    };
    for (const TBadCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPrivateRegistry Registry;  // Find Project keeps no folders: --path is searched alone
        TTempDir Disk;
        Disk.File("Main.pas", Unit);
        Disk.File("Other.pas", "unit Other;\n");
        Disk.File("Notes.txt", "unit Notes;\n");
        // The length is given because a string made from the bare literal would end at the null
        // byte: 12 characters of text and 3 more bytes make 15.
        Disk.File("Binary.pas", std::string("unit Binary;\0\x01\x02", 15));
        Disk.File("App.dpr", "program App;\n\nuses\n  Main in 'Main.pas';\n\nbegin\nend.\n");
        Disk.File("ReadOnly.pas", Unit);
        chmod((Disk / "ReadOnly.pas").c_str(), 0444);
        // A folder with a unit's extension, so that its name alone is no reason to refuse it.
        Disk.Dir("Folder.pas");
        // The link points to the folder it lies in, which makes link/Main.pas a second path to
        // Main.pas. The rename has to see one file there, not another one in its way.
        Disk.Link(".", "link");
        // Taken after the last step of the setup, so that a difference later can come only from
        // the run.
        const auto Before = FolderContents(Disk.Root());

        std::vector<std::string> Args;
        // "@Main.pas" becomes the root followed by Main.pas, and "@" alone the root with its final
        // '/', which leaves an empty unit name in one rename case. An empty argument passes
        // unchanged, since Arg[0] of an empty string is the null character.
        for (const std::string& Arg : Case.Args) Args.push_back(Arg[0] == '@' ? Disk.Root() + Arg.substr(1) : Arg);
        TToolRun Run = RunTolvane(Args);
        EXPECT_EQ(Run.Code, Case.ExitCode);
        // Has to be an ASSERT: the next line reads Err[0], which an empty list does not have.
        ASSERT_FALSE(Run.Err.empty());
        EXPECT_NE(Run.Err[0].find(Case.Message), std::string::npos) << Run.Err[0];
        EXPECT_EQ(Run.Out, std::vector<std::string>());
        EXPECT_EQ(FolderContents(Disk.Root()), Before);
    }
}

// Each name would be "not found" with no folder to search: the command says why instead.
TEST(BadInput, FindProjectWithNoFolderToSearchSaysWhy) {
    const struct {
        const char* Kept;
        const char* Why;
    } Cases[] = {{"", "Find Project keeps none"}, {"/nowhere/a,/nowhere/b", "none of the kept folders exists"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TPrivateRegistry Registry;
        // With an empty Kept nothing is saved, so that case runs on a registry without the key,
        // not on one with an empty value.
        if (*Case.Kept) SaveProjectSearchPath(Case.Kept);
        TToolRun Run = RunTolvane({"find-project", "App"});
        EXPECT_EQ(Run.Code, 1);
        // Compares the whole of standard error, so a second line would fail the test as well as a
        // different wording.
        EXPECT_EQ(Run.Err, std::vector<std::string>{"tolvane find-project: no folders to search: " +
                                                    std::string(Case.Why) + "; --path DIR gives one"});
        EXPECT_EQ(Run.Out, std::vector<std::string>());
    }
}

TEST(BadInput, JsonCarriesTheProblemAndTheExitCode) {
    TTempDir Disk;
    // Whole JSON lines, so the order of the fields is checked too. The folder's path is put in
    // unescaped, which holds only while it has no quote or backslash.
    const struct {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Json;
    } Cases[] = {
        {{"add-unit", Disk / "Gone.pas", "Tools", "--json"},
         2,
         "{\"command\":\"add-unit\",\"exitCode\":2,\"results\":[],\"problems\":[{\"file\":\"" + Disk / "Gone.pas" +
             "\",\"message\":\"cannot read: No such file or directory\"}],\"notes\":[]}"},
        {{"bogus", "--json"},
         2,
         "{\"command\":\"bogus\",\"exitCode\":2,\"results\":[],\"problems\":[{\"file\":\"\",\"message\":"
         "\"unknown command 'bogus'\"}],\"notes\":[]}"},
        // A name searched for is no file.
        {{"find-unit", "--library-path", Disk.Root(), "--browsing-path", "", "Nowhere", "--json"},
         1,
         "{\"command\":\"find-unit\",\"exitCode\":1,\"results\":[],\"problems\":[{\"name\":\"Nowhere\",\"message\":"
         "\"not found\"}],\"notes\":[]}"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args[0]);
        TToolRun Run = RunTolvane(Case.Args);
        // With --json a problem is told on standard output alone, and only the exit code and the
        // JSON say that the command failed.
        EXPECT_EQ(Run.Err, std::vector<std::string>());
        EXPECT_EQ(Run.Out, std::vector<std::string>{Case.Json});
        EXPECT_EQ(Run.Code, Case.ExitCode);
    }
}

// The file system takes no more bytes than the file holds now: the save fails, for root too.
TEST(BadInput, AFailedSaveTellsWhyAndTellsNothingAdded) {
    for (const bool Json : {false, true}) {
        SCOPED_TRACE(Json ? "--json" : "lines");
        TTempDir Disk;
        Disk.File("Main.pas", Unit);
        const auto Before = FolderContents(Disk.Root());
        std::vector<std::string> Args = {"add-unit", Disk / "Main.pas", "Classes", "Tools"};
        if (Json) Args.push_back("--json");
        // Main.pas is exactly this long, and with Classes and Tools added it must grow, so the new
        // text cannot be written in full.
        const rlim_t Limit = std::strlen(Unit);
        TToolRun Run = RunTolvane(Args, "", [Limit] {
            const rlimit Size = {Limit, Limit};
            setrlimit(RLIMIT_FSIZE, &Size);
            // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, which
            // the program can then report. Both the limit and an ignored signal carry over an
            // exec.
            signal(SIGXFSZ, SIG_IGN);
        });
        EXPECT_EQ(Run.Code, 2);
        std::string Told;
        // The message comes on standard output with --json and on standard error without it;
        // joined into one string, it is checked the same way for both.
        for (const std::string& Line : Json ? Run.Out : Run.Err) Told += Line + "\n";
        EXPECT_NE(Told.find("Cannot save"), std::string::npos) << Told;
        EXPECT_NE(Told.find(Disk / "Main.pas"), std::string::npos) << Told;
        // The expected reason comes from the C library itself, so the test does not depend on its
        // wording.
        EXPECT_NE(Told.find(std::strerror(EFBIG)), std::string::npos) << Told;
        if (Json) {
            ASSERT_EQ(Run.Out.size(), 1u);
            // The units must not be listed as added when the file that should hold them was not
            // saved.
            EXPECT_NE(Run.Out[0].find("\"results\":[]"), std::string::npos) << Run.Out[0];
        } else {
            EXPECT_EQ(Run.Out, std::vector<std::string>());
        }
        EXPECT_EQ(FolderContents(Disk.Root()), Before);
    }
}

// The same settings as the IDE's, and the same rule: a file that cannot be read
// is said once, the command runs on the defaults, and the file is left as it is.
TEST(BadInput, ASettingsFileThatDoesNotParseIsSaidOnceAndTheDefaultsServe) {
    TTempDir Disk;
    // Two files for one unit, so that the answer shows which extensions served: the defaults hold
    // .pas but not .pp, while the unparsable settings name only .pp.
    Disk.File("lib/Lists.pas", "unit Lists;\n");
    Disk.File("lib/Lists.pp", "unit Lists;\n");
    const std::string Unparsable = "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"FindExtensions\"=\".pp\"\n";
    const std::string Settings = Disk.File("registry.reg", Unparsable);
    const char* const Old = std::getenv("TOLVANE_IDE_REGISTRY");
    // Copied before the variable is set, as setenv may invalidate the text that getenv pointed to.
    // Old itself is used later only to tell whether there was a value.
    const std::string Previous = Old ? Old : "";
    setenv("TOLVANE_IDE_REGISTRY", Settings.c_str(), 1);
    TToolRun Run = RunTolvane({"find-unit", "--library-path", Disk / "lib", "--browsing-path", "", "Lists"});
    // A note, not a problem: the exit code stays 0.
    TToolRun Json = RunTolvane({"find-unit", "--library-path", Disk / "lib", "--browsing-path", "", "Lists", "--json"});
    // Put back before the first check, so that an ASSERT that leaves the test early cannot leave
    // the variable pointing into a removed folder.
    if (Old)
        setenv("TOLVANE_IDE_REGISTRY", Previous.c_str(), 1);
    else
        unsetenv("TOLVANE_IDE_REGISTRY");

    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Out, std::vector<std::string>{Disk / "lib/Lists.pas"});
    EXPECT_EQ(Run.Err, std::vector<std::string>{"tolvane find-unit: the settings file cannot be read, the defaults "
                                                "are used: " +
                                                Settings + "(1): the first line must be REGEDIT4"});
    EXPECT_EQ(Disk.Read("registry.reg"), Unparsable);
    // One line in all, as the next check reads Out[0].
    ASSERT_EQ(Json.Out.size(), 1u);
    EXPECT_NE(
        Json.Out[0].find("\"problems\":[],\"notes\":[{\"file\":\"\",\"message\":\"the settings file cannot be read"),
        std::string::npos)
        << Json.Out[0];
}

TEST(BadInput, EverySubcommandHasItsHelpAndTheProgramItsVersion) {
    for (const char* Command : {"find-unit", "add-unit", "rename-unit", "find-project"}) {
        TToolRun Run = RunTolvane({Command, "--help"});
        EXPECT_EQ(Run.Code, 0) << Command;
        ASSERT_FALSE(Run.Out.empty()) << Command;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: a usage line further into the text does not count.
        EXPECT_EQ(Run.Out[0].rfind(std::string("usage: tolvane ") + Command, 0), 0u) << Run.Out[0];
    }
    TToolRun Run = RunTolvane({});
    // No command at all is an error with code 2, while asking for the version or for help is a
    // success.
    EXPECT_EQ(Run.Code, 2);
    Run = RunTolvane({"--version"});
    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Out, std::vector<std::string>{"tolvane " TOLVANE_VERSION});
}

// The program answers what needs no command by itself, without the commands' code (nor the
// toolkit and the platform it brings): a copy of it alone still does, and a command run there
// says what is missing.
TEST(BadInput, HelpAndVersionNeedNotTheCommandsCode) {
    if (TOLVANE_SANITIZED) GTEST_SKIP() << "a sanitized build links the commands' code into the program";
    TTempDir Disk;
    const std::string Alone = Disk / "tolvane";
    // Only the program is copied, so libtolvane-commands.so does not lie beside it.
    std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/tolvane", Alone);
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {"--version"}, {"--help"}, {"find-unit", "--help"}, {"rename-unit", "-h"}}) {
        const TToolRun Run = RunTolvane(Args, "", nullptr, Alone);
        EXPECT_EQ(Run.Code, 0) << Args[0];
        EXPECT_FALSE(Run.Out.empty()) << Args[0];
        // The program in its usual place must print the same, so a shortened help from the lone
        // copy would fail here.
        EXPECT_EQ(RunTolvane(Args).Out, Run.Out) << Args[0];
    }
    for (const bool Json : {false, true}) {
        // A well-formed command, so the only thing that can stop it is the code it fails to load.
        std::vector<std::string> Args = {"find-unit", "Utils"};
        if (Json) Args.push_back("--json");
        const TToolRun Run = RunTolvane(Args, "", nullptr, Alone);
        EXPECT_EQ(Run.Code, 2);
        // As with other problems, --json moves the message from standard error to standard output.
        const std::vector<std::string>& Told = Json ? Run.Out : Run.Err;
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_NE(Told[0].find("cannot load the commands' code"), std::string::npos) << Told[0];
        EXPECT_NE(Told[0].find("libtolvane-commands.so"), std::string::npos) << Told[0];
    }
}

}  // namespace

namespace {

TEST(Questions, AReadOnlyOldFileIsKeptUnlessYesSaysOtherwise) {
    for (const bool Yes : {false, true}) {
        SCOPED_TRACE(Yes ? "--yes" : "no flag");
        TTempDir Disk;
        Disk.File("Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n");
        Disk.File("Unit1.dfm", "object Form1: TForm1\nend\n");
        // Only the old form file is read-only; Unit1.pas can be deleted without a question, so the
        // flag decides about one file.
        chmod((Disk / "Unit1.dfm").c_str(), 0444);
        std::vector<std::string> Args = {"rename-unit", Disk / "Unit1.pas", "Unit2"};
        if (Yes) Args.push_back("--yes");
        TToolRun Run = RunTolvane(Args);
        // The rename itself goes through in both runs, as the next checks show. Code 1 tells that
        // an old file was kept, not that the unit still has its old name.
        EXPECT_EQ(Run.Code, Yes ? 0 : 1);
        EXPECT_TRUE(Disk.Exists("Unit2.pas") && Disk.Exists("Unit2.dfm"));
        EXPECT_FALSE(Disk.Exists("Unit1.pas"));
        EXPECT_EQ(Disk.Exists("Unit1.dfm"), !Yes);
        if (!Yes)
            EXPECT_EQ(Run.Err, std::vector<std::string>{Disk / "Unit1.pas: File " + Disk / "Unit1.dfm" +
                                                        " is read only. Kept; --yes deletes it."});
    }
}

// find-unit without a project maps neither the toolkit nor the platform over it, where its time would
// go; with a project the IDE's commands run it, and do.
TEST(BadInput, FindUnitWithoutAProjectNeedsNotTheToolkit) {
    if (TOLVANE_SANITIZED) GTEST_SKIP() << "a sanitized build links the commands' code into the program";
    TTempDir Disk;
    Disk.File("lib/Lists.pas", "unit Lists;\n");
    Disk.File("P.dpr", "program P;\nbegin\nend.\n");
    // The loader's trace comes on standard error among the program's own lines. Asking for "file="
    // and the library's name on one line keeps a mere mention of the library, such as in an error
    // message, from counting as a load.
    const auto Loaded = [](const TToolRun& Run, const std::string& Library) {
        return std::any_of(Run.Err.begin(), Run.Err.end(), [&](const std::string& Line) {
            return Line.find("file=") != std::string::npos && Line.find(Library) != std::string::npos;
        });
    };
    // The dynamic loader reads LD_DEBUG when a program starts, so it has to be in the environment
    // before then.
    const auto ShowLoads = [] { setenv("LD_DEBUG", "files", 1); };
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {"find-unit", "--library-path", Disk / "lib", "--browsing-path", "", "Lists"},
             {"find-unit", "--library-path", Disk / "lib", "--all", "--json", "Lists"}}) {
        const TToolRun Run = RunTolvane(Args, "", ShowLoads);
        EXPECT_EQ(Run.Code, 0);
        // Also proves that the trace was written at all; without it the two checks below would
        // pass on an empty one.
        EXPECT_TRUE(Loaded(Run, "libtolvane-commands.so"));
        EXPECT_FALSE(Loaded(Run, "libQt6Core.so")) << Args.back();
        EXPECT_FALSE(Loaded(Run, "libplatform.so")) << Args.back();
    }
    // The counterpart: the same search with a project does load Qt. Were the library's name or the
    // form of the trace to change, this run would fail instead of letting the checks above pass
    // for nothing.
    const TToolRun Run =
        RunTolvane({"find-unit", "--library-path", Disk / "lib", "--project", Disk / "P.dpr", "Lists"}, "", ShowLoads);
    EXPECT_EQ(Run.Code, 0);
    EXPECT_TRUE(Loaded(Run, "libQt6Core.so"));
}

}  // namespace
