// The same cases through the IDE's commands (the real module loaded into the
// host IDE, the picker and the questions answered by a script) and through the
// tolvane program: the files on disk come out byte for byte the same, and the
// program tells what the IDE told.
#include "tests/support/LoadedExpert.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"
#include "tests/tolvane/TolvaneRun.h"

#include "editing/uAddUnitHelper.h"
#include "host/model/LazarusProject.h"
#include "host/model/Module.h"
#include "host/model/ProjectGroup.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace {

std::string FirstLine(const std::string& Text) { return Text.substr(0, Text.find_first_of("\r\n")); }

// Until the dialog's scan has ended (its caption loses "(Running..)").
void WaitForScan(TForm& Form) {
    QTest::qWaitFor([&] { return Form.Caption().find("Running") == std::string::npos; }, 30000);
}

// The IDE with its modules' unsaved changes written, as the user would save them.
void SaveAll(THostIDE& IDE) {
    for (auto& Module : IDE.Modules())
        if (!dynamic_cast<TProjectGroup*>(Module.get()) && Module->IsModified()) ASSERT_TRUE(Module->Save(false, true));
}

class SameAsTheIDE : public TLoadedExpert {
protected:
    void SetUp() override {
        for (const char* Name : {"Lists.pas", "SysUtils.pas", "Tools.pas"}) Disk.File("lib/" + std::string(Name));
        IDE.SetLibraryPath(Disk / "lib");
        TLoadedExpert::SetUp();
    }
    void TearDown() override { Application->OnShowModal = nullptr; }

    // Both folders with the same files.
    void Write(const std::string& Name, const std::string& Content) {
        Disk.File("ide/" + Name, Content);
        Disk.File("cli/" + Name, Content);
    }
    void ExpectSameFolders() { EXPECT_EQ(FolderContents(Disk / "ide"), FolderContents(Disk / "cli")); }

    TTempDir Disk;
    TScriptedUser User;
};

struct TAddCase {
    const char* Name;
    const char* File;
    const char* Content;
    std::vector<std::string> Units;  // in the picker's order
    const char* Section;             // "", "--interface" or "--implementation"
    int MoveAnswer;                  // 0: no question; IDYES (--move) or IDNO (--no-move)
    int ExitCode;
};

const TAddCase AddCases[] = {
    {"appended to the interface list of a file with LF line ends",
     "Main.pas",
     "unit Main;\n\ninterface\n\nuses Lists;\n\nimplementation\n\nend.\n",
     {"Tools"},
     "",
     0,
     0},
    {"a new implementation clause in a file with CR LF line ends",
     "Main.pas",
     "unit Main;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n",
     {"Lists", "Tools"},
     "--implementation",
     0,
     0},
    {"a program's clause, one entry a line",
     "App.dpr",
     "program App;\n\nuses\n  Lists in 'Lists.pas';\n\nbegin\nend.\n",
     {"SysUtils", "Tools"},
     "",
     0,
     0},
    {"a program's one clause whatever section is asked for, as the picker offers none",
     "App.dpr",
     "program App;\n\nuses\n  Lists;\n\nbegin\nend.\n",
     {"Tools"},
     "--implementation",
     0,
     0},
    {"a Lazarus program without a clause gets one after its heading",
     "App.lpr",
     "program App;\n\n{$mode objfpc}{$H+}\n\nbegin\nend.\n",
     {"Lists"},
     "",
     0,
     0},
    {"a unit used already ends the command after those before it",
     "Main.pas",
     "unit Main;\n\ninterface\n\nuses Tools;\n\nimplementation\n\nend.\n",
     {"Lists", "Tools"},
     "",
     0,
     1},
    {"moved from the implementation clause on yes",
     "Main.pas",
     "unit Main;\n\ninterface\n\nuses Lists;\n\nimplementation\n\nuses SysUtils;\n\nend.\n",
     {"SysUtils"},
     "",
     IDYES,
     0},
    {"left in the implementation clause on no",
     "Main.pas",
     "unit Main;\n\ninterface\n\nuses Lists;\n\nimplementation\n\nuses SysUtils;\n\nend.\n",
     {"SysUtils"},
     "",
     IDNO,
     1},
    {"a unit without its implementation keyword is refused",
     "Main.pas",
     "unit Main;\n\ninterface\n\nend.\n",
     {"Tools"},
     "",
     0,
     1},
};

TEST_F(SameAsTheIDE, AddUnit) {
    for (const TAddCase& Case : AddCases) {
        SCOPED_TRACE(Case.Name);
        Write(Case.File, Case.Content);
        // The IDE: the picker lists the library's units under "s", the case's are chosen.
        ASSERT_TRUE(IDE.OpenFile(Disk / "ide/" + Case.File));
        Application->OnShowModal = [&](TObject& Object) {
            TForm& Form = dynamic_cast<TForm&>(Object);
            Form.Window()->show();
            auto& List = dynamic_cast<TListBox&>(*Form.FindComponent("lbUnits"));
            WaitForScan(Form);
            QTest::keyClicks(dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Edit(), "s");
            EXPECT_EQ(List.Count(), 3);
            for (int I = 0; I < List.Count(); ++I)
                List.SetSelected(I, std::count(Case.Units.begin(), Case.Units.end(), List.Items(I)) > 0);
            if (std::string(Case.Section) == "--implementation")
                dynamic_cast<TRadioButton&>(*Form.FindComponent("rbImplementation")).SetChecked(true);
            dynamic_cast<TButton&>(*Form.FindComponent("btnOK")).Click();
            return Form.ModalResult();
        };
        // The move question's answer if it comes, and No to the offer to copy a refused name.
        std::vector<int> Answers;
        if (Case.MoveAnswer) Answers.push_back(Case.MoveAnswer);
        Answers.push_back(IDNO);
        User.Questions.clear();
        User.Answers.assign(Answers.begin(), Answers.end());
        std::string Raised;
        try {
            Action("AddUnit")->Execute();
        } catch (const Exception& E) {
            Raised = E.Message();
        }
        // What the user was told: each question answered No (nothing changed), then the error.
        std::vector<std::string> Told;
        for (size_t I = 0; I < User.Questions.size(); ++I)
            if (I < Answers.size() && Answers[I] == IDNO) Told.push_back(FirstLine(User.Questions[I].Text));
        if (!Raised.empty()) Told.push_back(Raised);
        SaveAll(IDE);
        ASSERT_TRUE(IDE.CloseAll());

        // The program, with the flags that answer as the script did.
        std::vector<std::string> Args = {"add-unit", Disk / "cli/" + Case.File};
        Args.insert(Args.end(), Case.Units.begin(), Case.Units.end());
        if (*Case.Section) Args.push_back(Case.Section);
        if (Case.MoveAnswer) Args.push_back(Case.MoveAnswer == IDYES ? "--move" : "--no-move");
        TToolRun Run = RunTolvane(Args);
        EXPECT_EQ(Run.Code, Case.ExitCode);
        // The program says the flag went unused, where the IDE had nothing to choose.
        if (*Case.Section && IsProgramFileName(Case.File))
            Told.insert(Told.begin(), std::string(Case.Section) + " ignored: a program has one uses clause");
        EXPECT_EQ(WithoutPrefix(Run.Err, Disk / "cli/" + Case.File + ": "), Told);
        // One line per unit that went in, where it went in.
        const size_t Refused = Case.ExitCode ? 1 : 0;
        EXPECT_EQ(Run.Out.size(), Case.MoveAnswer == IDNO ? 0 : Case.Units.size() - Refused);
        ExpectSameFolders();
    }
}

TEST_F(SameAsTheIDE, AddedLinesSayWhereTheNameWentIn) {
    Write("Main.pas", "unit Main;\r\n\r\ninterface\r\n\r\nuses Lists;\r\n\r\nimplementation\r\n\r\nend.\r\n");
    TToolRun Run = RunTolvane({"add-unit", Disk / "cli/Main.pas", "Tools", "SysUtils"});
    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(WithoutPrefix(Run.Out, Disk / "cli/"),
              (std::vector<std::string>{"Main.pas(5,13): Added Tools to the interface uses clause",
                                        "Main.pas(5,20): Added SysUtils to the interface uses clause"}));
    EXPECT_EQ(Disk.Read("cli/Main.pas"),
              "unit Main;\r\n\r\ninterface\r\n\r\nuses Lists, Tools, SysUtils;\r\n\r\nimplementation\r\n\r\nend.\r\n");
}

// A Delphi-style project: Project1.dpr with Unit1 (and its form file and
// compiled unit), Unit3 using it, Unit4 using it as UNIT1; and the Lazarus example.
void WriteDelphiProject(const TTempDir& Disk, const std::string& Folder) {
    Disk.File(Folder + "/Project1.dpr",
              "program Project1;\r\n\r\nuses\r\n  Unit1 in 'Unit1.pas' {Form1},\r\n  Unit3 in 'Unit3.pas',\r\n"
              "  Unit4 in 'Unit4.pas';\r\n\r\nbegin\r\nend.\r\n");
    Disk.File(Folder + "/Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n");
    Disk.File(Folder + "/Unit1.dfm", "object Form1: TForm1\nend\n");
    Disk.File(Folder + "/Unit1.dcu", "compiled");
    Disk.File(Folder + "/Unit3.pas", "unit Unit3;\n\ninterface\n\nuses\n  Classes, Unit1;\n\nimplementation\n\nend.\n");
    Disk.File(Folder + "/Unit4.pas",
              "unit Unit4;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nuses\r\n  UNIT1;\r\n\r\nend.\r\n");
}

struct TRenameCase {
    const char* Name;
    std::function<void(const TTempDir&, const std::string&)> WriteFolder;
    const char* Project;  // relative to the folder
    const char* Unit;
    const char* NewName;
    std::vector<std::string> Lines;  // the message view's, compiler style, relative to the folder
};

TEST_F(SameAsTheIDE, RenameUnit) {
    const TRenameCase Cases[] = {
        {"the project's units corrected, the old files deleted",
         WriteDelphiProject,
         "Project1.dpr",
         "Unit1.pas",
         "Unit2",
         {"Unit3.pas(6,12): Replaced Unit1 with Unit2", "Unit4.pas(8,3): Replaced Unit1 with Unit2"}},
        {"a dotted name keeps the unit's extension",
         WriteDelphiProject,
         "Project1.dpr",
         "Unit1.pas",
         "Ok.Dotted",
         {"Unit3.pas(6,12): Replaced Unit1 with Ok.Dotted", "Unit4.pas(8,3): Replaced Unit1 with Ok.Dotted"}},
        {"only the letter case differs: another file on this file system",
         WriteDelphiProject,
         "Project1.dpr",
         "Unit1.pas",
         "UNIT1.PAS",
         {"Unit3.pas(6,12): Replaced Unit1 with UNIT1"}},  // Unit4 and the project spell it UNIT1 already
        {"a Lazarus program and its .lpi's unit list",
         [](const TTempDir& Disk, const std::string& Folder) {
             CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk / Folder);
         },
         "Tally.lpi",
         "src/counting.pas",
         "WordCount",
         {"Tally.lpr(6,3): Replaced counting with WordCount"}},
    };
    for (const TRenameCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.WriteFolder(Disk, "ide");
        Case.WriteFolder(Disk, "cli");
        ASSERT_TRUE(IDE.OpenProject(Disk / "ide/" + Case.Project, true));
        ASSERT_TRUE(IDE.OpenFile(Disk / "ide/" + Case.Unit));
        // Typed as on the command line: the IDE adds the unit's extension where it is missing.
        User.FileNames = {ExtractFilePath(Disk / "ide/" + Case.Unit) + Case.NewName};
        User.Answers = {IDYES};
        IDE.ClearToolMessages();
        EXPECT_TRUE(Action("RenameUnit")->Execute());
        std::vector<std::string> Lines;
        for (const TToolMessage& M : IDE.MessageView().Messages())
            Lines.push_back(M.FileName + "(" + std::to_string(M.Line) + "," + std::to_string(M.Column) +
                            "): " + M.Message);
        SaveAll(IDE);
        User.Answers = {IDNO};  // the group the IDE made for the project is not saved
        ASSERT_TRUE(IDE.CloseAll());
        EXPECT_EQ(WithoutPrefix(Lines, Disk / "ide/"), Case.Lines);

        TToolRun Run = RunTolvane({"rename-unit", Disk / "cli/" + Case.Unit, Case.NewName, "--project",
                                   Disk / "cli/" + Case.Project, "--yes"});
        EXPECT_EQ(Run.Code, 0);
        EXPECT_EQ(WithoutPrefix(Run.Out, Disk / "cli/"), Case.Lines);
        EXPECT_EQ(Run.Err, std::vector<std::string>());
        ExpectSameFolders();
    }
}

// What Find Unit's dialog selects when the name is typed, and the file OK opens.
std::string DialogSelection(THostIDE& IDE, TAction* FindUnit, const std::string& Name) {
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = dynamic_cast<TForm&>(Object);
        Form.Window()->show();
        WaitForScan(Form);
        QTest::keyClicks(dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Edit(), QString::fromStdString(Name));
        dynamic_cast<TButton&>(*Form.FindComponent("btnOK")).Click();
        return Form.ModalResult();
    };
    FindUnit->Execute();
    InterfacePtr<IOTAModule> Opened = IDE.CurrentModule();
    std::string FileName = Opened ? Opened->GetFileName() : "";
    if (Opened) Opened->Close();
    return FileName;
}

TEST_F(SameAsTheIDE, FindUnitSelectsWhatTheDialogSelects) {
    // Two copies of Utils: the library path's wins; the project's folders and modules come first.
    Disk.File("lib/Utils.pas");
    Disk.File("browse/Utils.pas");
    Disk.File("browse/Utilities.pas");
    Disk.File("lib/Strings.inc");
    CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk / "proj");
    Disk.File("lib/counting.pas");  // the project's own module wins
    IDE.SetBrowsingPath(Disk / "browse");
    ASSERT_TRUE(IDE.OpenProject(Disk / "proj/Tally.lpi", true));
    for (const char* Name : {"Utils", "utili", "tilit", "Strings", "counting", "splitting", "Lists"}) {
        SCOPED_TRACE(Name);
        const std::string Selected = DialogSelection(IDE, Action("FindUnit"), Name);
        EXPECT_FALSE(Selected.empty());
        TToolRun Run = RunTolvane({"find-unit", "--project", Disk / "proj/Tally.lpi", Name});
        EXPECT_EQ(Run.Code, 0);
        EXPECT_EQ(Run.Out, std::vector<std::string>{Selected});
    }
    // The flags in place of the settings: the same as the dialog once the settings say the same.
    TToolRun Run = RunTolvane({"find-unit", "--library-path", Disk / "browse", "--browsing-path", "", "Utils"});
    IDE.SetLibraryPath(Disk / "browse");
    IDE.SetBrowsingPath("");
    EXPECT_EQ(Run.Out, std::vector<std::string>{DialogSelection(IDE, Action("FindUnit"), "Utils")});
    EXPECT_EQ(Run.Out, std::vector<std::string>{Disk / "browse/Utils.pas"});
}

// Without flags the program reads the paths the IDE keeps, as the dialog does.
TEST_F(SameAsTheIDE, FindUnitReadsTheStoredPathsAsTheDialogDoes) {
    Disk.File("lib/Utils.pas");
    Disk.File("lib/UTILS.pp");
    Disk.File("browse/Utils.pas");
    Disk.File("browse/Utilities.pas");
    Disk.File("browse/Strings.inc");
    IDE.SetLibraryPath(Disk / "lib");
    IDE.SetBrowsingPath(Disk / "browse");
    for (const char* Name : {"Utils", "utili", "tilit", "Strings", "Lists"}) {
        SCOPED_TRACE(Name);
        TToolRun Run = RunTolvane({"find-unit", Name});
        EXPECT_EQ(Run.Code, 0);
        EXPECT_EQ(Run.Out, std::vector<std::string>{DialogSelection(IDE, Action("FindUnit"), Name)});
    }
    // Utils.pas twice, the library path's first; UTILS.pp is another name.
    TToolRun Run = RunTolvane({"find-unit", "--all", "Utils", "Nowhere"});
    EXPECT_EQ(Run.Code, 1);
    EXPECT_EQ(Run.Out,
              (std::vector<std::string>{DialogSelection(IDE, Action("FindUnit"), "Utils"), Disk / "browse/Utils.pas"}));
    EXPECT_EQ(Run.Err, std::vector<std::string>{"Nowhere: not found"});
}

TEST_F(SameAsTheIDE, FindUnitAllListsEveryCopyTheWinnerFirst) {
    // Utils twice in lib (two letter cases) and once in more; Single once.
    Disk.File("lib/Utils.pas");
    Disk.File("lib/UTILS.pas");
    Disk.File("more/Utils.pas");
    Disk.File("more/Single.pas");
    const std::string LibraryPath = Disk / "lib" + ";" + Disk / "more";
    IDE.SetLibraryPath(LibraryPath);
    IDE.SetBrowsingPath("");
    const std::string Winner = DialogSelection(IDE, Action("FindUnit"), "Utils");
    const std::vector<std::string> Shadowed = {
        Winner == Disk / "lib/Utils.pas" ? Disk / "lib/UTILS.pas" : Disk / "lib/Utils.pas", Disk / "more/Utils.pas"};
    ASSERT_NE(Winner.find(Disk / "lib/"), std::string::npos);

    TToolRun Run = RunTolvane({"find-unit", "--library-path", LibraryPath, "--browsing-path", "", "--all", "Utils"});
    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Out, (std::vector<std::string>{Winner, Shadowed[0], Shadowed[1]}));

    Run = RunTolvane({"find-unit", "--library-path", LibraryPath, "--browsing-path", "", "--all", "Single"});
    EXPECT_EQ(Run.Code, 0);
    EXPECT_EQ(Run.Out, std::vector<std::string>{Disk / "more/Single.pas"});

    // In JSON the paths are an array, one path or many.
    Run = RunTolvane(
        {"find-unit", "--library-path", LibraryPath, "--browsing-path", "", "--all", "--json", "Utils", "Single"});
    EXPECT_EQ(Run.Code, 0);
    ASSERT_EQ(Run.Out.size(), 1u);
    const std::string Expected = "{\"name\":\"Utils\",\"path\":\"" + Winner + "\",\"paths\":[\"" + Winner + "\",\"" +
                                 Shadowed[0] + "\",\"" + Shadowed[1] + "\"]},{\"name\":\"Single\",\"path\":\"" +
                                 Disk / "more/Single.pas" + "\",\"paths\":[\"" + Disk / "more/Single.pas" + "\"]}";
    EXPECT_NE(Run.Out[0].find(Expected), std::string::npos) << Run.Out[0];
}

TEST_F(SameAsTheIDE, FindProjectOpensWhatTheProgramFinds) {
    Disk.File("projects/a/App.dpr", "program App;\nbegin\nend.\n");
    Disk.File("projects/a/b/Deep.dpk", "package Deep;\nend.\n");
    CopyFolder(std::string(TOLVANE_EXAMPLES) + "/Lazarus", Disk / "projects/lazarus");
    SaveProjectSearchPath(Disk / "projects");
    for (const char* Name : {"App", "Deep", "Tally"}) {
        SCOPED_TRACE(Name);
        Application->OnShowModal = [&](TObject& Object) {
            TForm& Form = dynamic_cast<TForm&>(Object);
            Form.Window()->show();
            WaitForScan(Form);
            QTest::keyClicks(dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Edit(), Name);
            dynamic_cast<TButton&>(*Form.FindComponent("btnOK")).Click();
            return Form.ModalResult();
        };
        Action("FindProject")->Execute();
        ASSERT_TRUE(IDE.ActiveProject());
        const std::string Opened = IDE.ActiveProject()->GetFileName();
        // A Lazarus project file is listed before its program and opens as it.
        for (const std::vector<std::string>& Args :
             {std::vector<std::string>{"find-project", Name}, {"find-project", "--path", Disk / "projects", Name}}) {
            TToolRun Run = RunTolvane(Args);
            EXPECT_EQ(Run.Code, 0);
            ASSERT_EQ(Run.Out.size(), 1u);
            EXPECT_EQ(LazarusProgramFile(Run.Out[0]), Opened);
        }
    }
    EXPECT_EQ(RunTolvane({"find-project", "Tally"}).Out, std::vector<std::string>{Disk / "projects/lazarus/Tally.lpi"});
}

}  // namespace
