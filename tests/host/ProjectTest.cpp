// Projects from .dpr and .dpk files, project groups from .bpg files, the
// project options, and where a unit named without its file is found.
#include "host/model/CompilerMessages.h"
#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "host/model/ProjectGroupFile.h"
#include "host/model/ProjectSource.h"
#include "host/model/SourceEditor.h"
#include "host/model/UnitSearch.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// "Name=path" per entry, "Name" for one without a file.
std::vector<std::string> Entries(const std::string& Text) {
    // One string per entry lets a whole list be compared at once. HasPath decides the form, so an
    // entry with an empty path would still show its \"=\".
    std::vector<std::string> Result;
    for (const TProjectEntry& Entry : ParseProjectEntries(Text))
        Result.push_back(Entry.HasPath ? Entry.Name.Name + "=" + Entry.Path : Entry.Name.Name);
    return Result;
}

using Strings = std::vector<std::string>;

// Opens the projects of Disk in IDE, the first as a new group and the others
// added to it, and saves the group as All.bpg, the name the user gives.
void SaveAsGroup(THostIDE& IDE, TScriptedUser& User, const TTempDir& Disk, const Strings& Projects) {
    // Queued before the save below, which asks for the name.
    User.FileNames.push_back(Disk / "All.bpg");
    // Only the first project is opened with true, which starts a new group; the rest join it. A
    // failed ASSERT leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    for (size_t I = 0; I < Projects.size(); ++I) ASSERT_TRUE(IDE.OpenProject(Disk / Projects[I], I == 0));
    ASSERT_TRUE(IDE.ProjectGroup()->Save(true, true));
}

}  // namespace

// The clause has to be found and read as Pascal, not by searching for words: \"uses\" also occurs
// inside a quoted string in one of the texts, and comments may stand between any two parts of an
// entry.
TEST(ProjectSource, ReadsTheEntriesOfTheUsesOrContainsClause) {
    struct Case {
        const char* Name;
        const char* Text;
        Strings Expected;
    };
    // Paths are expected as they are written, backslashes included, except that a doubled quote
    // becomes one: 'it''s.pas' gives it's.pas. A form name in braces is a comment and leaves no
    // trace. A faulty entry costs only itself: after \"C in D\" the bare E is still read.
    const Case Cases[] = {
        {"program with forms and bare names",
         "program P;\r\n{$APPTYPE CONSOLE}\r\nuses\r\n  SysUtils,\r\n  Main in 'Main.pas' {FormMain},\r\n"
         "  Sub in 'sub\\Sub.pas';\r\n{$R *.res}\r\nbegin\r\nend.",
         {"SysUtils", "Main=Main.pas", "Sub=sub\\Sub.pas"}},
        {"package: requires is passed over",
         "package Tools;\r\n{$DESCRIPTION 'a ''quoted'' uses'}\r\nrequires\r\n  rtl;\r\ncontains\r\n"
         "  StrTools in 'StrTools.pas';\r\nend.",
         {"StrTools=StrTools.pas"}},
        {"comments of every kind between the parts",
         "library L; uses (* a *) A { b } in // c\r\n 'A.pas', B;",
         {"A=A.pas", "B"}},
        {"dotted names and a quote in the file name",
         "program P; uses Sys.Utils in 'it''s.pas';",
         {"Sys.Utils=it's.pas"}},
        {"no uses clause", "program P;\r\nbegin\r\nend.", {}},
        {"a broken list keeps the entries before the fault", "program P; uses A in 'A.pas', B in ;", {"A=A.pas"}},
        {"an entry that cannot be read is passed over",
         "program P; uses A in 'A.pas', My Unit in 'My Unit.pas', B in 'B.pas', C in D, E;",
         {"A=A.pas", "B=B.pas", "E"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Entries(C.Text), C.Expected);
    }
}

TEST(ProjectGroupFile, ReadsTheProjectsInTheirOrder) {
    struct Case {
        const char* Name;
        const char* Text;
        Strings Expected;
    };
    // The order is that of the PROJECTS line, not of the rules: App.exe is named first there, so
    // App.dpr comes first although its rule stands last. A target without a rule counts only if it
    // is a project file itself, so C.dpr is kept and D.exe dropped.
    const Case Cases[] = {
        {"make file with rules",
         "# group\r\nPROJECTS = App.exe Pkg.bpl\r\n\r\ndefault: $(PROJECTS)\r\n\r\n"
         "Pkg.bpl: sub\\Pkg.dpk\r\n  $(DCC)\r\n\r\nApp.exe: App.dpr\r\n",
         {"App.dpr", "sub\\Pkg.dpk"}},
        {"continued PROJECTS line, LF line ends",
         "PROJECTS = A.exe \\\n  B.exe\nA.exe: A.dpr\nB.exe: B.dpr\n",
         {"A.dpr", "B.dpr"}},
        {"targets without rules: only project files count", "PROJECTS = C.dpr D.exe\n", {"C.dpr"}},
        {"empty group", "PROJECTS =\n", {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ParseProjectGroup(C.Text), C.Expected);
    }
    // Names with blanks, quotes and the make file's own characters come back whole.
    const Strings Projects = {"App.dpr",          "lib/Pkg.dpk",    "My Projects/Tool.dpr", "a\tb/\"q\".dpr",
                              "#hash/!bang.dpr",  "x=y/c:d.dpr",    "dir\\/T.dpr",          "../Ünïcode/$(X).dpr",
                              " lead/trail .dpr", "'single' 's.dpr"};
    const std::string Written = WriteProjectGroup(Projects);
    EXPECT_EQ(ParseProjectGroup(Written), Projects) << Written;
    // The written group must also survive a change of its line ends to CRLF.
    EXPECT_EQ(ParseProjectGroup(ConvertLineEnds(Written, TLineEndStyle::CRLF)), Projects);
    // The target is the project's path with its extension changed to .exe. Both sides of the rule
    // are quoted because of the blank; without quotes the name would fall into two.
    EXPECT_NE(Written.find("\"My Projects/Tool.exe\": \"My Projects/Tool.dpr\""), std::string::npos) << Written;
}

TEST(ProjectGroup, AProjectInAFolderWithABlankStaysInItsGroup) {
    TTempDir Disk;
    Disk.File("App.dpr", "program App; begin end.");
    Disk.File("My Projects/Tool.dpr", "program Tool; begin end.");
    TScriptedUser User;
    {
        // The first IDE lives only in this block. The second one can therefore know the group only
        // from the file on disk.
        THostIDE IDE;
        ASSERT_NO_FATAL_FAILURE(SaveAsGroup(IDE, User, Disk, {"App.dpr", "My Projects/Tool.dpr"}));
    }
    THostIDE IDE;
    // A group opens through OpenFile too, not just through OpenProject.
    ASSERT_TRUE(IDE.OpenFile(Disk / "All.bpg"));
    ASSERT_EQ(IDE.ProjectGroup()->GetProjectCount(), 2);
    EXPECT_EQ(IDE.ProjectGroup()->GetProject(1)->GetFileName(), Disk / "My Projects/Tool.dpr");
    // The same user serves both sessions, so this covers the saving as well as the reopening.
    EXPECT_TRUE(User.Exceptions.empty());
}

// The entry \"My Unit\" cannot be read because of its blank. It must neither hide the entry behind
// it from the rename nor be altered by it.
TEST(Project, EntriesAfterAnUnreadableOneFollowARename) {
    TTempDir Disk;
    std::string Pas = Disk.File("Unit1.pas", "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
    std::string Dpr = Disk.File("App.dpr",
                                "program App;\r\nuses\r\n  My Unit in 'My Unit.pas',\r\n  Unit1 in 'Unit1.pas';\r\n"
                                "begin\r\nend.\r\n");
    TScriptedUser User;
    User.FileNames.push_back(Disk / "Unit2.pas");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Dpr, true));
    ASSERT_TRUE(IDE.OpenFile(Pas));
    ASSERT_TRUE(IDE.CurrentModule()->Save(true, true));
    InterfacePtr<IOTAProject> Project = IDE.ActiveProject().get();
    EXPECT_EQ(dynamic_cast<TProject&>(*Project).SourceEditor().Text(),
              "program App;\r\nuses\r\n  My Unit in 'My Unit.pas',\r\n  Unit2 in 'Unit2.pas';\r\nbegin\r\nend.\r\n");
    // The unreadable entry is not counted, so Unit2 is at index 0 although it stands second in the
    // text.
    ASSERT_EQ(Project->GetModuleCount(), 1);
    EXPECT_EQ(Project->GetModule(0)->GetFileName(), Disk / "Unit2.pas");
}

TEST(Project, ModulesAreItsEntriesWithFullPaths) {
    TTempDir Disk;
    Disk.File("src/Main.pas", "unit Main;");
    std::string Dpr = Disk.File("App.dpr",
                                "program App;\r\nuses\r\n  SysUtils,\r\n  Main in 'src\\Main.pas' {FormMain},\r\n"
                                "  Gone in 'Gone.pas';\r\nbegin\r\nend.\r\n");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Dpr, true));
    InterfacePtr<IOTAProject> Project = IDE.ActiveProject().get();
    ASSERT_TRUE(Project);
    EXPECT_EQ(Project->GetFileName(), Dpr);
    ASSERT_EQ(Project->GetModuleCount(), 3);
    EXPECT_EQ(Project->GetModule(0)->GetName(), "SysUtils");
    // An entry without a file has an empty file name, and opening it gives an empty pointer
    // instead of an exception.
    EXPECT_EQ(Project->GetModule(0)->GetFileName(), "");
    EXPECT_FALSE(Project->GetModule(0)->OpenModule());
    EXPECT_EQ(Project->GetModule(1)->GetName(), "Main");
    // The path in the .dpr is relative and has a backslash. It comes back joined to the project's
    // folder, with the separators of this system.
    EXPECT_EQ(Project->GetModule(1)->GetFileName(), Disk / "src/Main.pas");
    // The last index is 2; the one after it gives an empty pointer.
    EXPECT_FALSE(Project->GetModule(3));

    InterfacePtr<IOTAModule> Main = Project->GetModule(1)->OpenModule();
    ASSERT_TRUE(Main);
    // The module is opened in the IDE itself, so a search by path finds the same object.
    EXPECT_EQ(IDE.FindModule(Disk / "src/Main.pas"), Main);
    EXPECT_EQ(Project->GetModule(1)->OpenModule(), Main);  // open already
    try {
        // Gone.pas is listed but not on disk. The entry is still counted above, and only opening
        // it throws, with the full path in the message. If nothing is thrown, FAIL ends the test.
        Project->GetModule(2)->OpenModule();
        FAIL() << "opened a missing file";
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().find(Disk / "Gone.pas"), std::string::npos) << E.Message();
    }

    // The project's source editor is its .dpr text; its entries follow edits of it.
    auto& Source = dynamic_cast<TProject&>(*Project).SourceEditor();
    {
        // The block releases the writer before the entries are read again.
        InterfacePtr<IOTAEditWriter> Writer = Source.CreateUndoableWriter();
        // Copies the text up to the line of Gone, so the insertion lands in front of it. Extra
        // becomes entry 2 and Gone moves on to 3.
        Writer->CopyTo(int(Source.Text().find("  Gone")));
        Writer->Insert("  Extra in 'Extra.pas',\r\n");
    }
    ASSERT_EQ(Project->GetModuleCount(), 4);
    EXPECT_EQ(Project->GetModule(2)->GetFileName(), Disk / "Extra.pas");
}

// The options file has the project's name with the extension .dof. This text has a UnitDir in the
// wrong section and the right one spelled in small letters, so the section must count and the
// letter case of the key must not.
TEST(Project, UnitDirComesFromTheOptionsFile) {
    TTempDir Disk;
    std::string Dpr = Disk.File("App.dpr", "program App; begin end.");
    std::string Dpk = Disk.File("Pkg.dpk", "package Pkg; end.");
    Disk.File("App.dof",
              "[Compiler]\r\nUnitDir=wrong section\r\n[Directories]\r\nOutputDir=out\r\nunitdir=Shared;../lib\r\n");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Dpr, true));
    ASSERT_TRUE(IDE.OpenProject(Dpk, false));
    InterfacePtr<IOTAProjectGroup> Group = IDE.ProjectGroup().get();
    ASSERT_EQ(Group->GetProjectCount(), 2);
    // The list comes back as one raw string. It is neither split at the semicolon nor turned into
    // full paths here.
    EXPECT_EQ(Group->GetProject(0)->GetProjectOptions()->GetOptionValue("UnitDir"), "Shared;../lib");
    InterfacePtr<IOTAProjectOptions> PkgOptions = Group->GetProject(1)->GetProjectOptions();
    EXPECT_EQ(PkgOptions->GetOptionValue("UnitDir"), "");  // no options file

    PkgOptions->SetOptionValue("UnitDir", "units");
    // Setting an option writes the file at once, and creates it with the section heading if there
    // was none.
    EXPECT_EQ(Disk.Read("Pkg.dof"), "[Directories]\nUnitDir=units\n");
    Group->GetProject(0)->GetProjectOptions()->SetOptionValue("UnitDir", "Other");
    // Only the UnitDir under [Directories] changes. The one under [Compiler] and the OutputDir
    // line stay in their places, the key takes the spelling it was set with, and the line ends
    // become LF.
    EXPECT_EQ(Disk.Read("App.dof"), "[Compiler]\nUnitDir=wrong section\n[Directories]\nOutputDir=out\nUnitDir=Other\n");
}

TEST(Project, AUnitNamedWithoutItsFileIsFoundWhereFindUnitLooks) {
    TPrivateRegistry Registry;
    TTempDir Disk;
    // The path climbs out of the project's folder. The listed folder is on none of the search
    // paths below, so only this entry can lead to the file.
    std::string Dpr = Disk.File("app/App.dpr", "program App;\nuses Listed in '../listed/Listed.pas';\nbegin end.");
    Disk.File("app/App.dof", "[Directories]\nUnitDir=units\n");
    Disk.File("listed/Listed.pas");
    Disk.File("app/Twice.pas");
    Disk.File("lib/Twice.pas");
    // Two candidates in one folder whose names also differ in letter case, so the extension has to
    // decide between them.
    Disk.File("lib/pair.pp");
    Disk.File("lib/Pair.pas");
    Disk.File("lib/Ext.pp");
    Disk.File("lib/Ext.inc");
    // The unit is asked for as \"both\", which matches the file in app/units letter for letter.
    // The browsing path still wins, because the order of the folders counts for more than the
    // exact spelling.
    Disk.File("browse/Both.pas");
    Disk.File("app/units/both.pas");
    Disk.File("app/units/Deep.pas");
    // A folder with a unit's name and extension must not be taken for the unit.
    Disk.Dir("lib/Folder.pas");
    Disk.File("lib/sub/Below.pas");
    THostIDE IDE;
    // Both paths are set before the search; the unit folders come from the project's own options
    // file instead.
    IDE.GetEnvironmentOptions()->SetOptionValue("LibraryPath", Disk / "lib");
    IDE.GetEnvironmentOptions()->SetOptionValue("BrowsingPath", Disk / "browse");
    ASSERT_TRUE(IDE.OpenProject(Dpr, true));
    IOTAProject& Project = *IDE.ActiveProject();
    // File is the full path as spelled on disk, whatever letter case was asked for: \"LISTED\"
    // gives Listed.pas. An empty File means that the unit must not be found.
    const struct {
        const char* Unit;
        std::string File;
    } Cases[] = {
        {"LISTED", Disk / "listed/Listed.pas"},  // a module of the project comes first
        {"Twice", Disk / "app/Twice.pas"},       // the project's folder before the library path
        {"Ext", Disk / "lib/Ext.pp"},            // a unit's extensions only
        {"pair", Disk / "lib/Pair.pas"},         // .pas before .pp
        {"both", Disk / "browse/Both.pas"},      // the browsing path before the unit folders
        {"Deep", Disk / "app/units/Deep.pas"},   // a relative folder is the project's
        {"Folder", ""},
        {"Below", ""},  // no subfolders
        {"Nowhere", ""},
    };
    for (const auto& Case : Cases) EXPECT_EQ(FindUnitFile(IDE, Project, Case.Unit), Case.File) << Case.Unit;
}

TEST(ProjectGroup, OpensItsProjectsAndTheFirstIsActive) {
    TTempDir Disk;
    Disk.File("App.dpr", "program App; uses A in 'A.pas'; begin end.");
    Disk.File("tools/Pkg.dpk", "package Pkg; contains B in 'B.pas'; end.");
    std::string Bpg = Disk.File("Group.bpg",
                                "PROJECTS = App.exe Pkg.bpl Missing.exe\r\nApp.exe: App.dpr\r\n"
                                "Pkg.bpl: tools\\Pkg.dpk\r\nMissing.exe: Missing.dpr\r\n");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Bpg, true));
    InterfacePtr<IOTAProjectGroup> Group = IDE.ProjectGroup().get();
    ASSERT_TRUE(Group);
    EXPECT_EQ(Group->GetFileName(), Bpg);
    ASSERT_EQ(Group->GetProjectCount(), 2);  // the missing project is left out, and stays in the file
    EXPECT_EQ(Group->GetProject(1)->GetFileName(), Disk / "tools/Pkg.dpk");
    // A project's entries are resolved against its own folder, not the group's: 'B.pas' in
    // tools/Pkg.dpk gives tools/B.pas. The file need not exist for that.
    EXPECT_EQ(Group->GetProject(1)->GetModule(0)->GetFileName(), Disk / "tools/B.pas");
    EXPECT_EQ(Group->GetActiveProject(), Group->GetProject(0));
    Group->SetActiveProject(Group->GetProject(1));
    EXPECT_EQ(Group->GetActiveProject(), Group->GetProject(1));
    // Neither leaving out a project that cannot be opened nor changing the active one counts as a
    // change to the group, so closing it below needs no answer from the user.
    EXPECT_FALSE(Group->GetModuleFileEditor(0)->GetModified());

    // The first module offering a group is this one, as the expert looks for it.
    int Groups = 0;
    // Each module that supports the group interface adds one, so a project that offered it by
    // mistake would raise the count above 1.
    for (int I = 0; I < IDE.GetModuleCount(); ++I) Groups += bool(Supports<IOTAProjectGroup>(IDE.GetModule(I)));
    EXPECT_EQ(Groups, 1);

    // A project opened alone makes a new group: the old group and its projects close.
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.dpr", true));
    ASSERT_EQ(IDE.ProjectGroup()->GetProjectCount(), 1);
    EXPECT_FALSE(IDE.FindModule(Bpg));
    EXPECT_FALSE(IDE.FindModule(Disk / "tools/Pkg.dpk"));
    EXPECT_EQ(IDE.ActiveProject()->GetFileName(), Disk / "App.dpr");

    // Without projects a group has no active project.
    Disk.File("Empty.bpg", "PROJECTS =\r\n");
    ASSERT_TRUE(IDE.OpenProject(Disk / "Empty.bpg", true));
    // An empty group still opens, so callers have to expect an empty active project.
    EXPECT_FALSE(IDE.ProjectGroup()->GetActiveProject());
    EXPECT_FALSE(IDE.ActiveProject());
    // A path with no file and a file that is no project are both turned down with false, without
    // an exception.
    EXPECT_FALSE(IDE.OpenProject(Disk / "Nowhere.dpr", true));
    EXPECT_FALSE(IDE.OpenProject(Disk.File("NotAProject.pas", "unit X;"), true));
}

// A group made by opening a lone project exists only in memory, so replacing it would lose it
// without a trace. That is why it is asked about even though the user has changed nothing.
TEST(ProjectGroup, OpeningAnotherAsksAboutANewGroupNeverSaved) {
    struct TCase {
        const char* Name;
        int Answer;
        bool Opened;  // the other group is open afterwards
        bool Saved;   // the new group is on disk
    } Cases[] = {
        {"yes saves it", IDYES, true, true},
        {"no discards it", IDNO, true, false},
        {"cancel keeps it open", IDCANCEL, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Disk;
        Disk.File("App.dpr", "program App; begin end.");
        const std::string Other = Disk.File("Other.bpg", "PROJECTS =\r\n");
        TScriptedUser User;
        User.Answers.push_back(C.Answer);
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenProject(Disk / "App.dpr", true));
        // The new group has a file name before it has a file. It is read now because the group may
        // be closed by the next call.
        const std::string NewGroup = IDE.ProjectGroup()->GetFileName();
        EXPECT_EQ(IDE.OpenProject(Other, true), C.Opened);
        ASSERT_EQ(User.Questions.size(), 1u);
        EXPECT_EQ(User.Questions[0].Text, "Save changes to " + NewGroup + "?");
        // After cancel the new group is still the open one, and the other has not been opened
        // beside it.
        EXPECT_EQ(IDE.ProjectGroup()->GetFileName(), C.Opened ? Other : NewGroup);
        EXPECT_EQ(FileExists(NewGroup), C.Saved);
        // The file stands in the project's folder, so the project is written as plain \"App.dpr\".
        // Disk.Read takes names relative to that folder, hence the cut to the bare file name.
        if (C.Saved) EXPECT_EQ(ParseProjectGroup(Disk.Read(ExtractFileName(NewGroup))), Strings{"App.dpr"});
    }

    // A group on disk with nothing changed closes without a question.
    TTempDir Disk;
    const std::string Saved = Disk.File("Saved.bpg", "PROJECTS =\r\n");
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Saved, true));
    ASSERT_TRUE(IDE.OpenProject(Disk.File("Other.bpg", "PROJECTS =\r\n"), true));
    // No answers were queued either; the check is that none was needed.
    EXPECT_TRUE(User.Questions.empty());
}

TEST(ProjectGroup, WritesItsMembershipWhenSaved) {
    TTempDir Disk;
    Disk.File("App.dpr", "program App; begin end.");
    Disk.File("lib/Pkg.dpk", "package Pkg; end.");
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_NO_FATAL_FAILURE(SaveAsGroup(IDE, User, Disk, {"App.dpr", "lib/Pkg.dpk"}));
    // The project added last is the active one here, whereas a group read from its file starts
    // with the first.
    EXPECT_EQ(IDE.ActiveProject()->GetFileName(), Disk / "lib/Pkg.dpk");
    // The paths are relative to the group's file and keep their order, so the folder can be moved
    // as a whole.
    EXPECT_EQ(ParseProjectGroup(Disk.Read("All.bpg")), (Strings{"App.dpr", "lib/Pkg.dpk"}));
}

// A compile's messages belong to the project that was compiled and must go when it closes.
// Messages of other tools stay, even when they point at the same file.
TEST(ProjectGroup, AProjectClosedTakesItsCompilesMessagesWithIt) {
    TTempDir Disk;
    const std::string App = Disk.File("App.dpr", "program App; begin end.");
    const std::string Pkg = Disk.File("tools/Pkg.dpk", "package Pkg; end.");
    const std::string Bpg = Disk.File("Group.bpg",
                                      "PROJECTS = App.exe Pkg.bpl\r\nApp.exe: App.dpr\r\n"
                                      "Pkg.bpl: tools\\Pkg.dpk\r\n");
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Bpg, true));
    // Reads the view afresh on every call, so the same function serves before and after each
    // close.
    auto Shown = [&IDE] {
        Strings Lines;
        for (const TToolMessage& Each : IDE.MessageView().Messages()) Lines.push_back(Each.Message);
        return Lines;
    };
    // The last argument ties the message to its project. Of the line only the part behind the
    // position is kept as the message, \"Error: of App\".
    AddCompilerMessages(IDE.MessageView(), Disk / "App.dpr(1,14) Error: of App\n", Disk.Root(), App);
    AddCompilerMessages(IDE.MessageView(), Disk / "tools/Pkg.dpk(1,9) Error: of Pkg\n", Disk.Root(), Pkg);
    // This one names App's file but comes from another tool, so it has to outlast the project.
    IDE.AddToolMessage(App, "of another tool", "Rename Unit", 1, 1);

    // Closing one project of the group removes its message and leaves those of the other project
    // in place.
    ASSERT_TRUE(IDE.CloseFile(Pkg));
    EXPECT_EQ(Shown(), (Strings{"Error: of App", "of another tool"}));
    // Saved under a new name, the project keeps its messages, and they go when it closes.
    User.FileNames.push_back(Disk / "Main.dpr");
    // The messages were added under App.dpr. The link to the project has to follow the rename, or
    // closing Main.dpr would leave them behind.
    ASSERT_TRUE(IDE.FindOpenModule(App)->Save(true, true));
    ASSERT_TRUE(IDE.FindOpenModule(Disk / "Main.dpr"));
    EXPECT_EQ(Shown(), (Strings{"Error: of App", "of another tool"}));
    // Opening another group closes the old one and its projects, Main.dpr among them, which takes
    // the remaining compile message away.
    ASSERT_TRUE(IDE.OpenProject(Disk.File("Other.bpg", "PROJECTS =\r\n"), true));
    EXPECT_EQ(Shown(), (Strings{"of another tool"}));
}
