// tolvane find-unit --compiler over a project with a unit folder and a library path: for each
// folder layout the file it names is the one fpc -vut reports it found in a compile run as
// Project | Compile runs it; --explain lists the files tried, and a unit it takes none of exits 1.
// Without a project, the IDE's own search in the working folder.

#include "host/model/HostIDE.h"
#include "host/ui/InstalledCompiler.h"
#include "platform/rtl/SysUtils.h"
#include "tests/compiler/InstalledFpc.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace {

struct TCompilerCase {
    const char* Name;
    std::vector<std::string> Files;  // under the test's folder
    std::string Uses;
    std::string Expected;  // under the test's folder; "" for none
};

const TCompilerCase CompilerCases[] = {
    {"the project's folder before its unit folder and the library",
     {"proj/Shadow.pas", "proj/Shared/Shadow.pas", "lib/Shadow.pas"},
     "Shadow",
     "proj/Shadow.pas"},
    {"the project's unit folder before the library",
     {"proj/Shared/Shadow.pas", "lib/Shadow.pas"},
     "Shadow",
     "proj/Shared/Shadow.pas"},
    {".pp beside .pas in the library", {"lib/Both.pas", "lib/Both.pp"}, "Both", "lib/Both.pp"},
    {"MixedName.pas used as mixedname: none", {"lib/MixedName.pas"}, "mixedname", ""},
    {"MixedName.pas used as MixedName", {"lib/MixedName.pas"}, "MixedName", "lib/MixedName.pas"},
    {"the installed strutils", {}, "strutils", "@INSTALLED@"},
};

TEST(CompilerFindUnit, TheFileIsTheOneACompileTakes) {
    std::optional<TFpcTarget> Target = InstalledTarget();
    if (!Target) GTEST_SKIP() << "fpc is not installed";
    for (const TCompilerCase& Case : CompilerCases) {
        SCOPED_TRACE(Case.Name);
        TPrivateRegistry Registry;
        TTempDir Disk;
        setenv("XDG_CACHE_HOME", (Disk / "cache").c_str(), 1);
        const std::string Build = Disk.Dir("cache/tolvane-ide/build");
        Disk.Dir("lib");
        Disk.Dir("proj/Shared");
        Disk.Dir("home");
        for (const std::string& File : Case.Files) {
            std::string Base = File.substr(File.rfind('/') + 1);
            Disk.File(File, "unit " + Base.substr(0, Base.rfind('.')) + ";\ninterface\nimplementation\nend.\n");
        }
        Disk.File("proj/P.dpr", "program P;\nuses " + Case.Uses + ";\nbegin\nend.\n");
        Disk.File("proj/P.dof", "[Directories]\nUnitDir=Shared\n");

        TToolRun Run = RunTolvane({"find-unit", "--compiler", "--project", Disk / "proj/P.dpr", "--library-path",
                                   Disk / "lib", "--explain", Case.Uses});
        std::string Printed = RunFpc(Build,
                                     {"-vut", "-Cn", "-Fu" + Disk / "proj", "-Fu" + Disk / "proj/Shared",
                                      "-Fu" + Disk / "lib", "-FU" + Build + "out", Disk / "proj/P.dpr"},
                                     {{"HOME", getenv("HOME") ? getenv("HOME") : ""}});
        std::vector<std::string> Found;
        for (const std::string& Line : LinesAfter(Printed, "Searching file ", Build)) {
            const std::string Tail = "... found";
            if (Line.size() > Tail.size() && Line.compare(Line.size() - Tail.size(), Tail.size(), Tail) == 0 &&
                Line.find("/P.dpr") == std::string::npos && Line.find("/system.ppu") == std::string::npos &&
                Line.find("/fpintres.ppu") == std::string::npos && Line.find("/si_prc.ppu") == std::string::npos &&
                Line.find(".so") == std::string::npos)
                Found.push_back(Line.substr(0, Line.size() - Tail.size()));
        }
        std::string Expected = Case.Expected == "@INSTALLED@"
                                   ? Target->CompilerDir + "units/" + Target->Full() + "/rtl-objpas/strutils.ppu"
                               : Case.Expected.empty() ? ""
                                                       : Disk / Case.Expected;
        ASSERT_FALSE(Run.Out.empty());
        if (Expected.empty()) {
            EXPECT_EQ(Run.Code, 1);
            EXPECT_TRUE(Found.empty()) << Printed;
            EXPECT_EQ(Run.Err, std::vector<std::string>{Case.Uses + ": the compiler finds no such unit"});
            EXPECT_EQ(Run.Out.back().substr(Run.Out.back().size() - 13), "... not found");
        } else {
            EXPECT_EQ(Run.Code, 0);
            EXPECT_EQ(Run.Out.back(), Expected);
            EXPECT_EQ(Run.Out[Run.Out.size() - 2], "Searching file " + Expected + "... found");
            ASSERT_FALSE(Found.empty()) << Printed;
            EXPECT_EQ(Found.front(), Expected) << Printed;
        }
    }
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace

namespace {

// Without a project, --compiler answers for a compile in the working folder over the library path,
// as the IDE's own search does: Free Pascal's sources on the path are passed over for its units.
TEST(CompilerFindUnit, WithoutAProjectTheWorkingFolderAndTheLibraryPath) {
    std::optional<TFpcTarget> Target = InstalledTarget();
    if (!Target) GTEST_SKIP() << "fpc is not installed";
    TPrivateRegistry Registry;
    TTempDir Disk;
    Disk.File("work/Here.pas", "unit Here;\n");
    Disk.File("lib/Both.pas", "unit Both;\n");
    Disk.File("lib/Both.pp", "unit Both;\n");
    Disk.File("lib/MixedName.pas", "unit MixedName;\n");
    const std::string LibraryPath = Disk / "lib;" + std::string("/usr/share/fpcsrc/") + Target->Version + "/rtl/objpas";
    const std::vector<std::string> Names = {"Here", "Both", "mixedname", "MixedName", "strutils", "math"};
    std::vector<std::string> Args = {"find-unit", "--compiler", "--library-path", LibraryPath};
    Args.insert(Args.end(), Names.begin(), Names.end());
    const TToolRun Run = RunTolvane(Args, Disk / "work");
    EXPECT_EQ(Run.Code, 1);  // mixedname
    EXPECT_EQ(Run.Err, std::vector<std::string>{"mixedname: the compiler finds no such unit"});

    // The IDE's search in the same folder, with the same library path.
    const std::string Before = GetCurrentDir();
    ASSERT_EQ(chdir((Disk / "work").c_str()), 0);
    THostIDE IDE;
    IDE.OverrideEnvironmentOption("LibraryPath", LibraryPath);
    const TCompileSearch Search = CompileSearch(IDE, *Target);
    ASSERT_EQ(chdir(Before.c_str()), 0);
    std::vector<std::string> Expected;
    for (const std::string& Name : Names)
        if (const std::string File = FindUnitFile(Search.Places, Name).File; !File.empty()) Expected.push_back(File);
    EXPECT_EQ(Run.Out, Expected);
    const std::string Units = Target->CompilerDir + "units/" + Target->Full();
    EXPECT_EQ(Run.Out,
              (std::vector<std::string>{Disk / "work/Here.pas", Disk / "lib/Both.pp", Disk / "lib/MixedName.pas",
                                        Units + "/rtl-objpas/strutils.ppu", Units + "/rtl/math.ppu"}));
}

// On a settings file that holds no file types yet, find-unit searches those the IDE's first start
// stores, .pp among them; a stored value is kept.
TEST(CompilerFindUnit, FindUnitOnFreshSettingsSearchesPpSources) {
    TPrivateRegistry Registry;
    TTempDir Disk;
    Disk.File("lib/strutils.pp", "unit strutils;\n");
    const std::vector<std::string> Args{"find-unit", "--library-path", Disk / "lib", "--browsing-path", "", "strutils"};
    EXPECT_EQ(RunTolvane(Args).Out, std::vector<std::string>{Disk / "lib/strutils.pp"});
    WriteTextFile(Registry.FileName(),
                  "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"FindExtensions\"=\".pas\"\n\n");
    EXPECT_EQ(RunTolvane(Args).Code, 1);
}

// Add Unit writes a unit as the compiler finds it on this file system, and says so where that
// is not the spelling given.
TEST(CompilerFindUnit, AddUnitWritesTheSpellingTheCompilerFinds) {
    if (!InstalledTarget()) GTEST_SKIP() << "fpc is not installed";
    TPrivateRegistry Registry;
    TTempDir Disk;
    Disk.File("MixedName.pas", "unit MixedName;\ninterface\nimplementation\nend.\n");
    Disk.File("quiet.pas", "unit quiet;\ninterface\nimplementation\nend.\n");
    Disk.File("Main.pas", "unit Main;\n\ninterface\n\nimplementation\n\nend.\n");
    TToolRun Run = RunTolvane({"add-unit", "Main.pas", "mixedname", "QUIET", "Elsewhere"}, Disk.Root());
    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Out, (std::vector<std::string>{
                           Disk / "Main.pas(6,3): Added MixedName to the interface uses clause (as the compiler finds "
                                  "it, not mixedname)",
                           Disk / "Main.pas(6,14): Added QUIET to the interface uses clause",
                           Disk / "Main.pas(6,21): Added Elsewhere to the interface uses clause",
                       }));
    EXPECT_NE(Disk.Read("Main.pas").find("uses\n  MixedName, QUIET, Elsewhere;\n"), std::string::npos)
        << Disk.Read("Main.pas");
}

}  // namespace
