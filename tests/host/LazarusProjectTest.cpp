// Lazarus projects: the .lpi read (units, unit folders, macros), a unit renamed
// in it byte for byte, the host opening a .lpr or its .lpi as a project, and
// an .lpi that cannot be read said and left out.
#include "host/model/HostIDE.h"
#include "host/model/LazarusProject.h"
#include "host/model/LazarusProjectFile.h"
#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// "file=unit" per entry.
Strings Units(const TLazarusProjectFile& File) {
    // An entry that names no unit ends in '=', as in "App.lpr=", so a missing name shows up in the
    // comparison.
    Strings Result;
    for (const TLazarusUnit& Unit : File.Units) Result.push_back(Unit.FileName + "=" + Unit.UnitName);
    return Result;
}

// The build mode's folders stand before the project's own, so a reader that took the first
// OtherUnitFiles would return "debug". The CRLF line ends and the single quotes around
// shared/Paths.pas are there for the renaming tests, which compare the whole text: keep them when
// changing this.
const char* const Lpi =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n"
    "    <BuildModes>\r\n      <Item2 Name=\"Debug\">\r\n        <CompilerOptions>\r\n          <SearchPaths>\r\n"
    "            <OtherUnitFiles Value=\"debug\"/>\r\n          </SearchPaths>\r\n        </CompilerOptions>\r\n"
    "      </Item2>\r\n    </BuildModes>\r\n    <Units>\r\n"
    "      <Unit>\r\n        <Filename Value=\"App.lpr\"/>\r\n        <IsPartOfProject Value=\"True\"/>\r\n"
    "      </Unit>\r\n      <Unit>\r\n        <Filename Value=\"src/utils.pas\"/>\r\n"
    "        <UnitName Value=\"Utils\"/>\r\n      </Unit>\r\n      <Unit>\r\n"
    "        <Filename Value='shared/Paths.pas'/>\r\n      </Unit>\r\n    </Units>\r\n  </ProjectOptions>\r\n"
    "  <CompilerOptions>\r\n    <SearchPaths>\r\n"
    "      <OtherUnitFiles Value=\"src;shared;$(LazarusDir)/lcl\"/>\r\n    </SearchPaths>\r\n"
    "  </CompilerOptions>\r\n</CONFIG>\r\n";

}  // namespace

TEST(LazarusProjectFile, ReadsTheUnitsAndTheProjectsOwnUnitFolders) {
    TLazarusProjectFile File = ParseLazarusProjectFile(Lpi);
    EXPECT_TRUE(File.Read);
    // The program is listed among the units like the rest, and the parser keeps it.
    EXPECT_EQ(Units(File), (Strings{"App.lpr=", "src/utils.pas=Utils", "shared/Paths.pas="}));
    EXPECT_EQ(File.OtherUnitFiles, "src;shared;$(LazarusDir)/lcl") << "a build mode's folders are not the project's";

    // The older form numbers its entries.
    TLazarusProjectFile Numbered = ParseLazarusProjectFile(
        "<CONFIG><ProjectOptions><Units Count=\"2\"><Unit0><Filename Value=\"a.lpr\"/></Unit0>"
        "<Unit1><Filename Value=\"b.pas\"/><UnitName Value=\"B\"/></Unit1></Units></ProjectOptions></CONFIG>");
    EXPECT_EQ(Units(Numbered), (Strings{"a.lpr=", "b.pas=B"}));

    // The text ends with elements still open. Nothing read up to that point may be kept, so a
    // caller never sees half a list.
    TLazarusProjectFile Broken = ParseLazarusProjectFile("<CONFIG><ProjectOptions><Units>");
    EXPECT_FALSE(Broken.Read);
    EXPECT_TRUE(Broken.Units.empty());
}

TEST(LazarusProjectFile, UnitFoldersAbsoluteWithKnownMacrosOnly) {
    // Seven entries give four folders. Blanks around an entry are trimmed, "../common" is resolved
    // against /p/app to /p/common, and macro names match in any case. The entries with
    // $(LazarusDir) and $Env(HOME) are dropped whole, since a path with a macro left in it would
    // be useless, and so is the empty one.
    const Strings Folders = LazarusUnitFolders(
        "src; ../common ;lib/$(TargetCPU)-$(targetos);$(LazarusDir)/lcl;$Env(HOME)/x;;$(ProjPath)/gen", "/p/app");
    ASSERT_EQ(Folders.size(), 4u);
    EXPECT_EQ(Folders[0], "/p/app/src");
    EXPECT_EQ(Folders[1], "/p/common");
    // The processor and system depend on where the test runs, so only the start of the path is
    // checked, and that no macro is left in it.
    EXPECT_EQ(Folders[2].rfind("/p/app/lib/", 0), 0u);
    EXPECT_EQ(Folders[2].find('$'), std::string::npos) << Folders[2];
    EXPECT_EQ(Folders[3], "/p/app/gen");
}

TEST(LazarusProjectFile, RenamingAUnitChangesItsTwoValuesAndNothingElse) {
    std::string Content = Lpi;
    ASSERT_TRUE(RenameLazarusUnit(
        Content, [](const std::string& F) { return F == "src/utils.pas"; }, "src/Tools.pas", "Tools"));
    // The first match of each pattern is the unit's own entry, and the quotes keep "Utils" from
    // matching inside a longer value. Comparing the whole text also covers line ends, indentation
    // and quoting.
    EXPECT_EQ(Content, StringReplace(StringReplace(Lpi, "src/utils.pas", "src/Tools.pas", rfNone), "\"Utils\"",
                                     "\"Tools\"", rfNone));

    // Quoted with single quotes and naming no unit: the file name alone.
    Content = Lpi;
    // The entry has no UnitName, so the name passed in is not used and no element is added for it.
    ASSERT_TRUE(RenameLazarusUnit(
        Content, [](const std::string& F) { return F == "shared/Paths.pas"; }, "shared/Places.pas", "Places"));
    EXPECT_EQ(Content, StringReplace(Lpi, "'shared/Paths.pas'", "'shared/Places.pas'", rfNone));

    Content = Lpi;
    // With no entry matching, the result is false and the text is untouched, so a caller can tell
    // that there is nothing to write.
    EXPECT_FALSE(RenameLazarusUnit(
        Content, [](const std::string&) { return false; }, "x.pas", "X"));
    EXPECT_EQ(Content, Lpi);
}

TEST(LazarusProjectFile, TheActiveBuildModesUnitFoldersWhereItHasItsOwnOptions) {
    // The three modes differ in what they have of their own: Default has no options, Release has
    // options with folders, and Bare has options without folders. The %s takes the active mode's
    // name.
    const std::string Modes =
        "<CONFIG><ProjectOptions><BuildModes Count=\"3\" Active=\"%s\"><Item1 Name=\"Default\" Default=\"True\"/>"
        "<Item2 Name=\"Release\"><CompilerOptions><SearchPaths><OtherUnitFiles Value=\"release\"/></SearchPaths>"
        "</CompilerOptions></Item2><Item3 Name=\"Bare\"><CompilerOptions/></Item3></BuildModes></ProjectOptions>"
        "<CompilerOptions><SearchPaths><OtherUnitFiles Value=\"src\"/></SearchPaths></CompilerOptions></CONFIG>";
    // A mode without options, or one that does not exist ("Gone"), falls back to the project's
    // "src". "release" finds Release in spite of its case. Bare gives an empty list and not "src",
    // because having its own options is what counts, even when they name no folders.
    const struct {
        const char* Active;
        const char* Session;  // the .lps's choice, which the .lpi's yields to
        const char* Folders;
    } Cases[] = {
        {"", "", "src"},  {"Default", "", "src"}, {"release", "", "release"},
        {"Bare", "", ""}, {"Gone", "", "src"},    {"Default", "Release", "release"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Active) + "/" + Case.Session);
        TLazarusProjectFile File = ParseLazarusProjectFile(Format(Modes, {Case.Active}));
        ASSERT_TRUE(File.Read);
        // The session's text goes through the same parser, which finds the active mode under
        // ProjectSession as well. An empty Active means no choice was made, and the .lpi's mode is
        // then used.
        const std::string Session =
            ParseLazarusProjectFile(
                Format("<CONFIG><ProjectSession><BuildModes Active=\"%s\"/></ProjectSession></CONFIG>", {Case.Session}))
                .ActiveMode;
        EXPECT_EQ(ActiveOtherUnitFiles(File, Session.empty() ? File.ActiveMode : Session), Case.Folders);
    }
}

// A small Lazarus project on disk and an IDE to open it with. SetUp runs after the members are
// constructed, so the IDE exists before the files do, and a test may still change or delete them
// before it opens the project.
class LazarusHost : public ::testing::Test {
protected:
    void SetUp() override {
        Disk.File("App.lpi", Lpi);
        // The three units cover the ways a file is found: Extra has its path here and is not in
        // the .lpi, while Utils and Paths have none here and depend on the .lpi.
        Disk.File("App.lpr", "program App;\n\nuses\n  Utils, Extra in 'extra/Extra.pas', Paths;\n\nbegin\nend.\n");
        Disk.File("src/utils.pas", "unit Utils;\n\ninterface\n\nimplementation\n\nend.\n");
        Disk.File("extra/Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
        Disk.File("shared/Paths.pas", "unit Paths;\n\ninterface\n\nimplementation\n\nend.\n");
    }
    // Needs an open project. A module whose file is not known comes out as its name and a bare
    // '=', such as "Utils=".
    Strings Modules() {
        Strings Result;
        InterfacePtr<IOTAProject> Project = IDE.ActiveProject();
        for (int I = 0; I < Project->GetModuleCount(); ++I) {
            InterfacePtr<IOTAModuleInfo> Info = Project->GetModule(I);
            Result.push_back(Info->GetName() + "=" + Info->GetFileName());
        }
        return Result;
    }

    // The order matters: members are destroyed in reverse, so the IDE goes first, while its folder
    // and registry are still there.
    TPrivateRegistry Registry;
    TTempDir Disk;
    THostIDE IDE;
};

TEST_F(LazarusHost, TheLpiOpensItsProgramAsTheProject) {
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.lpi", true));
    ASSERT_TRUE(IDE.ActiveProject());
    EXPECT_EQ(IDE.ActiveProject()->GetFileName(), Disk / "App.lpr");
    // The file name alone would be the same for a plain program, so the cast checks that the .lpi
    // made it a Lazarus project.
    EXPECT_NE(dynamic_cast<TLazarusProject*>(IDE.ActiveProject().get()), nullptr);
    // The program's entries, those named without a file given the .lpi's, then the .lpi's units they do not name.
    EXPECT_EQ(Modules(), (Strings{"Utils=" + Disk / "src/utils.pas", "Extra=" + Disk / "extra/Extra.pas",
                                  "Paths=" + Disk / "shared/Paths.pas"}));
    // The .lpi's third folder, $(LazarusDir)/lcl, is missing because its macro is not known here.
    EXPECT_EQ(IDE.ActiveProject()->GetProjectOptions()->GetOptionValue("UnitDir"), Disk / "src;" + Disk / "shared");
    // Opened as a file, with no project open, the .lpr or its .lpi is the project.
    for (const char* File : {"App.lpr", "App.lpi"}) {
        // A new host for each file, since the fixture's IDE already has a project open, and these
        // cases are about opening a file without one.
        THostIDE Host;
        ASSERT_TRUE(Host.OpenFile(Disk / File));
        ASSERT_TRUE(Host.ActiveProject()) << File;
        EXPECT_EQ(Host.ActiveProject()->GetFileName(), Disk / "App.lpr");
        EXPECT_EQ(Host.CurrentModule()->GetFileName(), Disk / "App.lpr");
    }
    // Opened as a file, the .lpi is its program too.
    ASSERT_TRUE(IDE.OpenFile(Disk / "App.lpi"));
    EXPECT_EQ(IDE.CurrentModule()->GetFileName(), Disk / "App.lpr");
}

// The .lpi also lists files opened with the project but not of it, and files since deleted.
TEST_F(LazarusHost, OnlyUnitsOfTheProjectWhoseFilesExistAreModules) {
    // Each added entry is left out for one reason only: gone.pas is never created, and other.pas
    // exists but is marked as not part of the project. The entries for utils.pas and Paths.pas
    // have no such mark and still count, so a missing IsPartOfProject means the unit belongs.
    Disk.File("App.lpi",
              StringReplace(Lpi, "    </Units>",
                            "      <Unit><Filename Value=\"gone.pas\"/><UnitName Value=\"Gone\"/></Unit>\r\n"
                            "      <Unit><Filename Value=\"other.pas\"/><IsPartOfProject Value=\"False\"/></Unit>\r\n"
                            "    </Units>",
                            rfNone));
    // Has to exist, or the missing file would keep it out and the mark would go untested.
    Disk.File("other.pas", "unit Other;\n\ninterface\n\nimplementation\n\nend.\n");
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.lpi", true));
    EXPECT_EQ(Modules(), (Strings{"Utils=" + Disk / "src/utils.pas", "Extra=" + Disk / "extra/Extra.pas",
                                  "Paths=" + Disk / "shared/Paths.pas"}));
}

TEST_F(LazarusHost, AUnitSavedUnderANewNameIsRenamedInTheLpi) {
    // Opened by its program this time; the .lpi beside it must be found from the .lpr for the
    // rename to reach it.
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.lpr", true));
    ASSERT_TRUE(IDE.OpenFile(Disk / "src/utils.pas"));
    TScriptedUser User;
    // Queued before Save asks for the name, because a prompt that finds no answer is cancelled.
    User.FileNames.push_back(Disk / "src/Tools.pas");
    ASSERT_TRUE(IDE.CurrentModule()->Save(true, true));
    // The .lpi is already changed on disk after the save. The program is not, so its Utils entry
    // no longer finds a file in the .lpi, and Tools comes last as a unit that only the .lpi names.
    EXPECT_EQ(Disk.Read("App.lpi"), StringReplace(StringReplace(Lpi, "src/utils.pas", "src/Tools.pas", rfNone),
                                                  "\"Utils\"", "\"Tools\"", rfNone));
    // The program still says `Utils`, which the expert's Rename corrects; the IDE renames file references only.
    EXPECT_EQ(Modules(), (Strings{"Utils=", "Extra=" + Disk / "extra/Extra.pas", "Paths=" + Disk / "shared/Paths.pas",
                                  "Tools=" + Disk / "src/Tools.pas"}));
}

// Many of Lazarus's own examples keep their program in a .pas or .pp named after the .lpi.
TEST_F(LazarusHost, AMainUnitOfAnyPascalExtensionIsTheProgram) {
    // The first %s is the main unit's index in Units, counted from 0, and the second is the file
    // name of Unit0. Unit1 is src/utils.pas in each case.
    const std::string Main =
        "<CONFIG><ProjectOptions><General><MainUnit Value=\"%s\"/></General><Units>"
        "<Unit0><Filename Value=\"%s\"/></Unit0><Unit1><Filename Value=\"src/utils.pas\"/>"
        "</Unit1></Units></ProjectOptions></CONFIG>";
    Disk.File("tool.pp", "program tool;\nuses Utils;\nbegin\nend.\n");
    Disk.File("other.pas", "program other;\nbegin\nend.\n");
    // Both conditions must hold: the index picks the main unit, and its name must match the
    // .lpi's. With "1" the main unit is src/utils.pas, which tool.lpi does not match, and
    // other.pas in tool.lpi fails in the same way although it is a program.
    const struct {
        const char* Lpi;
        std::string Content;
        std::string Program;  // empty: not a project
    } Cases[] = {
        {"tool.lpi", Format(Main, {"0", "tool.pp"}), Disk / "tool.pp"},
        {"tool.lpi", Format(Main, {"1", "tool.pp"}), ""},  // the main unit is a unit of another name
        {"other.lpi", Format(Main, {"0", "other.pas"}), Disk / "other.pas"},
        {"tool.lpi", Format(Main, {"0", "other.pas"}), ""},  // not named after its .lpi
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Content);
        Disk.File(Case.Lpi, Case.Content);
        // Stands in for the user before the host opens anything, so that a message about a refused
        // project is recorded and not shown.
        TScriptedUser User;
        THostIDE Host;
        EXPECT_EQ(Host.OpenProject(Disk / Case.Lpi, true), !Case.Program.empty());
        if (Case.Program.empty()) continue;
        ASSERT_TRUE(Host.ActiveProject());
        EXPECT_EQ(Host.ActiveProject()->GetFileName(), Case.Program);
        EXPECT_NE(dynamic_cast<TLazarusProject*>(Host.ActiveProject().get()), nullptr);
        DeleteFile(Disk / Case.Lpi);
    }
}

TEST_F(LazarusHost, WithoutItsLpiAProgramIsAProjectOfItsEntries) {
    // Without the .lpi only Extra, which has its path in the uses clause, keeps a file. Utils and
    // Paths remain as names, and there are no unit folders to offer.
    DeleteFile(Disk / "App.lpi");
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.lpr", true));
    EXPECT_EQ(Modules(), (Strings{"Utils=", "Extra=" + Disk / "extra/Extra.pas", "Paths="}));
    EXPECT_EQ(IDE.ActiveProject()->GetProjectOptions()->GetOptionValue("UnitDir"), "");
}

// What a project file must not be taken for: each is refused whole, said with
// where it went wrong, and the program opens with its own entries.
TEST_F(LazarusHost, AnLpiThatCannotBeReadIsSaidAndLeftOut) {
    // Left open after the first Filename so that the cases can end it in their own way: the first
    // leaves ProjectOptions unclosed, the second closes everything properly.
    const std::string Units = "<CONFIG><ProjectOptions><Units><Unit><Filename Value=\"src/utils.pas\"/>";
    // Each of the nine entities repeats the one before it ten times, so &l9; would expand to 10^9
    // copies of "lol", about 3 GB from a few hundred characters. A parser that expanded it would
    // exhaust memory before it could fail.
    std::string Laughs = "<!ENTITY l0 \"lol\">";
    for (int I = 1; I <= 9; ++I) {
        Laughs += "<!ENTITY l" + IntToStr(I) + " \"";
        for (int J = 0; J < 10; ++J) Laughs += "&l" + IntToStr(I - 1) + ";";
        Laughs += "\">";
    }
    // Holds a plausible folder name, so if the external entity were followed, "src" would turn up
    // in OtherUnitFiles and the checks for an empty value would fail.
    const std::string Secret = Disk.File("secret.txt", "src");
    const struct {
        const char* Name;
        std::string Content;
        const char* Where;  // the start of the reason
    } Cases[] = {
        {"not well-formed", Units + "</Unit></Units></CONFIG>", "line 1, column "},
        {"an entity bomb",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE CONFIG [" + Laughs + "]>\n" + Units +
             "<UnitName Value=\"&l9;\"/></Unit></Units></ProjectOptions></CONFIG>",
         "line 2, column "},
        {"an external entity",
         "<!DOCTYPE CONFIG [<!ENTITY x SYSTEM \"file://" + Secret + "\">]>\n" +
             "<CONFIG><CompilerOptions><SearchPaths><OtherUnitFiles Value=\"&x;\"/>"
             "</SearchPaths></CompilerOptions></CONFIG>",
         "line 1, column "},
        {"an internal entity", "<!DOCTYPE CONFIG [<!ENTITY u \"src/utils.pas\">]><CONFIG/>", "line 1, column "},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Parsed directly first: this shows that nothing is kept from a refused file, and gives
        // the exact reason that the host's message is compared with below.
        TLazarusProjectFile File = ParseLazarusProjectFile(Case.Content);
        EXPECT_FALSE(File.Read);
        EXPECT_TRUE(File.Units.empty());
        EXPECT_EQ(File.OtherUnitFiles, "");
        // Compares only the start of the reason, leaving the column open.
        EXPECT_EQ(File.Error.rfind(Case.Where, 0), 0u) << File.Error;

        Disk.File("App.lpi", Case.Content);
        // Created anew for each case and before the host opens the project, so the one exception
        // counted below belongs to this case.
        TScriptedUser User;
        THostIDE Host;
        // The bad .lpi does not stop the opening: the result is still true, and the program
        // App.lpr becomes the project.
        ASSERT_TRUE(Host.OpenProject(Disk / "App.lpi", true));
        ASSERT_EQ(User.Exceptions.size(), 1u);
        EXPECT_EQ(User.Exceptions[0], "Cannot read project file \"" + Disk / "App.lpi" + "\". At " + File.Error +
                                          ". Its units and unit folders are left out");
        InterfacePtr<IOTAProject> Project = Host.ActiveProject();
        ASSERT_TRUE(Project);
        // The three are Utils, Extra and Paths from the uses clause. The readable start of some of
        // these files names src/utils.pas, which must not find its way in.
        EXPECT_EQ(Project->GetModuleCount(), 3) << "the program's entries alone";
        EXPECT_EQ(Project->GetProjectOptions()->GetOptionValue("UnitDir"), "");
    }
    // Cases[1] is the entity bomb. Its reason names the declaration, so it is turned down before
    // any entity is expanded.
    EXPECT_NE(ParseLazarusProjectFile(Cases[1].Content).Error.find("document type declaration"), std::string::npos);
}
