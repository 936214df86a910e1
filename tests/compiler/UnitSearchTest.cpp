// UnitSearch against the installed compiler: for a table of folder layouts, the file FindUnitFile
// names for a uses entry is the one `fpc -vut` reports it found, for a compile run as Project |
// Compile runs it (in a build folder, the program named in full, its folders as -Fu).

#include "compiler/UnitSearch.h"
#include "tests/compiler/InstalledFpc.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string LowerCase(std::string S) {
    for (char& C : S) C = char(tolower((unsigned char)C));
    return S;
}

struct TLayoutCase {
    const char* Name;
    std::vector<std::string> Files;     // under the test's folder; each source declares the unit its name says
    std::vector<std::string> Compiled;  // sources compiled to a .ppu beside them, then deleted
    std::vector<std::string> Args;      // besides -Fu for each of Folders
    std::vector<std::string> Folders;   // -Fu, under the test's folder
    std::string Uses;
    std::string Expected;  // under the test's folder, or absolute; "" for none
    bool KeepCompiledSources = false;
};

const TLayoutCase LayoutCases[] = {
    {"a unit in two folders: the first folder's",
     {"lib1/Two.pas", "lib2/Two.pas"},
     {},
     {},
     {"lib1", "lib2"},
     "Two",
     "lib1/Two.pas"},
    {".pp beside .pas: the .pp", {"lib/Both.pas", "lib/Both.pp"}, {}, {}, {"lib"}, "Both", "lib/Both.pp"},
    {".ppu beside its source: the .ppu",
     {"lib/Fresh.pas"},
     {"lib/Fresh.pas"},
     {},
     {"lib"},
     "Fresh",
     "lib/Fresh.ppu",
     true},
    {".ppu only", {"lib/Done.pas"}, {"lib/Done.pas"}, {}, {"lib"}, "Done", "lib/Done.ppu"},
    {".ppu only in a later folder, the source in an earlier: the source",
     {"early/Late.pas", "late/Late.pas"},
     {"late/Late.pas"},
     {},
     {"early", "late"},
     "Late",
     "early/Late.pas"},
    {"MixedName.pas used as mixedname: none", {"lib/MixedName.pas"}, {}, {}, {"lib"}, "mixedname", ""},
    {"MixedName.pas used as MixedName", {"lib/MixedName.pas"}, {}, {}, {"lib"}, "MixedName", "lib/MixedName.pas"},
    {"lowercase file used in capitals", {"lib/quiet.pas"}, {}, {}, {"lib"}, "QUIET", "lib/quiet.pas"},
    {"capitals file used in mixed case", {"lib/LOUD.PAS"}, {}, {}, {"lib"}, "Loud", "lib/LOUD.PAS"},
    {"a dotted unit", {"lib/Core.Utils.pas"}, {}, {}, {"lib"}, "Core.Utils", "lib/Core.Utils.pas"},
    {"an undotted name in a -FN scope",
     {"lib/Scope.Thing.pas"},
     {},
     {"-FNScope"},
     {"lib"},
     "Thing",
     "lib/Scope.Thing.pas"},
    {"the name itself before the -FN scope",
     {"lib/Scope.Thing.pas", "other/Thing.pas"},
     {},
     {"-FNScope"},
     {"lib", "other"},
     "Thing",
     "other/Thing.pas"},
    {"a dotted name in a -FN scope",
     {"lib/Scope.Core.Utils.pas"},
     {},
     {"-FNScope"},
     {"lib"},
     "Core.Utils",
     "lib/Scope.Core.Utils.pas"},
    {"the project's folder before its unit folders and the library",
     {"proj/Shadow.pas", "proj/shared/Shadow.pas", "lib/Shadow.pas"},
     {},
     {},
     {"proj/shared", "lib"},
     "Shadow",
     "proj/Shadow.pas"},
    {"the project's unit folder before the library",
     {"proj/shared/Shadow.pas", "lib/Shadow.pas"},
     {},
     {},
     {"proj/shared", "lib"},
     "Shadow",
     "proj/shared/Shadow.pas"},
    {"a project's strutils before the installed one",
     {"proj/strutils.pas"},
     {},
     {},
     {},
     "strutils",
     "proj/strutils.pas"},
    {"strutils from the installed units", {}, {}, {}, {}, "strutils", "@UNITS@rtl-objpas/strutils.ppu"},
    {"a name longer than eight characters, cut to eight",
     {"lib/longname.pas"},
     {},
     {},
     {"lib"},
     "LongNameUnit",
     "lib/longname.pas"},
    {"no such unit", {}, {}, {}, {"lib"}, "NoSuchUnitHere", ""},
};

using UnitSearchTest = TWithInstalledFpc;

// The first file of the unit (or of a scope's unit) that the compiler reports it found.
std::string FoundByCompiler(const std::string& Printed, const std::string& Uses, const std::string& Dir) {
    std::vector<std::string> Stems{LowerCase(Uses), LowerCase(Uses.substr(0, 8))};
    for (const std::string& File : LinesAfter(Printed, "Searching file ", Dir)) {
        const std::string Found = "... found";
        if (File.size() < Found.size() || File.compare(File.size() - Found.size(), Found.size(), Found) != 0) continue;
        std::string Path = File.substr(0, File.size() - Found.size());
        std::string Name = LowerCase(Path.substr(Path.rfind('/') + 1));
        for (const std::string& Stem : Stems)
            for (const char* Ext : {".ppu", ".pp", ".pas"})
                if (Name == Stem + Ext || Name == "scope." + Stem + Ext) return Path;
    }
    return "";
}

TEST_F(UnitSearchTest, TheFileIsTheOneTheCompilerTakes) {
    for (const TLayoutCase& Case : LayoutCases) {
        SCOPED_TRACE(Case.Name);
        TTempDir Temp;
        Temp.Dir("home");
        Temp.Dir("build/out");
        for (const std::string& Folder : Case.Folders) Temp.Dir(Folder);
        for (const std::string& File : Case.Files) {
            std::string Base = File.substr(File.rfind('/') + 1);
            Temp.File(File, "unit " + Base.substr(0, Base.rfind('.')) + ";\ninterface\nimplementation\nend.\n");
        }
        TEnvironment Env{{"HOME", Temp / "home"}};
        for (const std::string& Source : Case.Compiled) {
            std::string Dir = Temp / Source.substr(0, Source.rfind('/'));
            RunFpc(Dir, {"-FU" + Dir, Temp / Source}, Env);
            if (!Case.KeepCompiledSources) std::filesystem::remove(Temp / Source);
        }
        Temp.File("proj/p.pas", "program p;\nuses " + Case.Uses + ";\nbegin\nend.\n");

        std::vector<std::string> Args = Case.Args;
        for (const std::string& Folder : Case.Folders) Args.push_back("-Fu" + Temp / Folder);
        Args.push_back("-FU" + Temp / "build/out");
        TFpcOptions Options;
        Options.Target = Target;
        Options.Arguments = Args;
        Options.CurrentDir = Temp / "build/";
        Options.MainDir = Temp / "proj/";
        Options.Environment = EnvironmentOf(Env);
        TUnitFile Found =
            FindUnitFile(UnitSearchPlaces(ReadFpcConfig(Options), Temp / "build/", Temp / "proj/"), Case.Uses);

        std::string Expected = Case.Expected;
        if (Expected.rfind("@UNITS@", 0) == 0)
            Expected = Target.CompilerDir + "units/" + Target.Full() + "/" + Expected.substr(7);
        else if (!Expected.empty())
            Expected = Temp / Expected;
        EXPECT_EQ(Found.File, Expected);
        Args.insert(Args.end(), {"-vut", "-Cn", Temp / "proj/p.pas"});
        std::string Printed = RunFpc(Temp / "build", Args, Env);
        EXPECT_EQ(Found.File, FoundByCompiler(Printed, Case.Uses, Temp / "build/")) << Printed;
        if (!Found.File.empty()) EXPECT_EQ(Found.Tried.back(), Found.File);
    }
}

// What --explain shows: each file name tried, as written, then lower case, then capitals.
TEST(UnitSearchTried, EachPlaceInTheCompilersOrder) {
    TTempDir Temp;
    TUnitSearchPlaces Places;
    Places.CurrentDir = Temp / "build/";
    Places.OutputDir = Temp / "out/";
    Places.MainDir = Temp / "proj/";
    Places.UnitPath = {Temp / "lib/"};
    Temp.File("lib/ABC.PAS");
    TUnitFile Found = FindUnitFile(Places, "Abc");
    std::vector<std::string> Expected;
    auto Tries = [&](const std::string& Dir, const std::string& Ext) {
        std::string Upper = Ext;
        for (char& C : Upper) C = char(toupper((unsigned char)C));
        for (const std::string& Name : {"Abc" + Ext, "abc" + Ext, "ABC" + Upper}) Expected.push_back(Temp / Dir + Name);
    };
    Tries("build/", ".ppu");
    Tries("out/", ".ppu");
    Tries("proj/", ".ppu");
    Tries("build/", ".pp");
    Tries("build/", ".pas");
    Tries("proj/", ".pp");
    Tries("proj/", ".pas");
    Tries("lib/", ".ppu");
    Tries("lib/", ".pp");
    Tries("lib/", ".pas");
    EXPECT_EQ(Found.Tried, Expected);
    EXPECT_EQ(Found.File, Temp / "lib/ABC.PAS");
}

// The spelling Add Unit writes: the name as given where the compiler takes a file for it, else
// the spelling of a file of the name that the compiler takes.
TEST(UnitSearchSpelling, IsTheOneTheCompilerTakesAFileFor) {
    TTempDir Temp;
    Temp.File("lib/MixedName.pas");
    Temp.File("lib/quiet.pp");
    Temp.File("lib/Odd.Pas");
    TUnitSearchPlaces Places;
    Places.CurrentDir = Temp.Dir("build");
    Places.UnitPath = {Temp / "lib/"};
    const struct {
        const char* Name;
        const char* Spelling;
    } Cases[] = {
        {"MixedName", "MixedName"},
        {"mixedname", "MixedName"},
        {"MIXEDNAME", "MixedName"},
        {"QUIET", "QUIET"},  // found as lower case
        {"odd", ""},         // no spelling finds Odd.Pas
        {"Missing", ""},
    };
    for (const auto& Case : Cases) EXPECT_EQ(FoundSpelling(Places, Case.Name), Case.Spelling) << Case.Name;
}

}  // namespace
