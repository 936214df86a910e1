// The rename worker over the host IDE and real files.
#include "editing/uRenameUnitHelper.h"

#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "ide/uIDEHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HostText.h"
#include "tests/support/RenameProject.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;

// Makes ReplaceUnitReference callable from the tests, so that one buffer can be corrected without
// a save dialog, a project scan or a deletion. The inherited constructors let it be built on a
// module just like the helper itself.
class TTestRenameUnitHelper : public TRenameUnitHelper {
public:
    using TRenameUnitHelper::ReplaceUnitReference;
    using TRenameUnitHelper::TRenameUnitHelper;
};

// Holds what one rename needs. A test queues the name for the save dialog and the answers to the
// questions in User, calls Open and then Run, and afterwards compares the recorded prompts and
// questions, the message view and the files in Dir.
class RenameUnit : public ::testing::Test {
protected:
    // The project open and active, Unit1.pas current.
    void Open() {
        // The project comes first, so that it is active when the rename looks for units to scan;
        // Unit1.pas comes last, so that CurrentModule returns it. An ASSERT macro returns from the
        // function it stands in, which must therefore be void. Module is set here, so Open has to
        // precede Run.
        ASSERT_TRUE(IDE.OpenProject(Dir / "Project1.dpr", true));
        ASSERT_TRUE(IDE.OpenFile(Dir / "Unit1.pas"));
        Module = IDE.CurrentModule();
        ASSERT_EQ(Module->GetFileName(), Dir / "Unit1.pas");
    }
    void Run() {
        TRenameUnitHelper Helper(Module);
        Helper.Run();
    }
    bool Exists(const std::string& Name) const { return fs::exists(Dir / Name); }

    // Members are destroyed in reverse order: Module lets go of its reference before the IDE goes,
    // the IDE goes before the scripted user that answers it, and the folder with the files goes
    // last.
    TTempDir Dir;
    TScriptedUser User;
    THostIDE IDE;
    InterfacePtr<IOTAModule> Module;
};

// Follows one rename from start to end: the save dialog yields Unit2.pas, the IDE saves the module
// and its form there, Yes starts the scan, the corrected files are written, and the old files
// including the compiled unit are gone.
TEST_F(RenameUnit, DeletesTheOldFilesAndCorrectsTheProjectsUnits) {
    WriteProject(Dir);
    Open();
    User.FileNames.push_back(Dir / "Unit2.pas");
    User.Answers.push_back(IDYES);

    Run();

    EXPECT_EQ(User.Prompts.size(), 1u);
    for (const char* Old : {"Unit1.pas", "Unit1.dfm", "Unit1.dcu"}) EXPECT_FALSE(Exists(Old)) << Old;
    for (const char* New : {"Unit2.pas", "Unit2.dfm"}) EXPECT_TRUE(Exists(New)) << New;
    // A single question shows that one Yes covers the whole scan, and that old files which are
    // writable are deleted without asking.
    ASSERT_EQ(User.Questions.size(), 1u);
    EXPECT_EQ(User.Questions[0].Text, ScanQuestion);
    EXPECT_EQ(User.Questions[0].Caption, "Rename Unit");
    EXPECT_EQ(User.Questions[0].Flags, MB_YESNO | MB_ICONQUESTION);
    // The cursor is recorded while the question is on screen, so the hourglass must already be set
    // by then; the next check sees that it is put back when the command ends.
    EXPECT_EQ(User.Questions[0].Cursor, crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // The IDE's save already made the project's own entry Unit2 in 'Unit2.pas', so
    // the project file no longer uses Unit1 and gets no line of its own.
    const std::string Project =
        "program Project1;\r\n\r\nuses\r\n  Forms,\r\n  Unit2 in 'Unit2.pas' {Form1},\r\n"
        "  Unit3 in 'Unit3.pas',\r\n  Unit4 in 'Unit4.pas';\r\n\r\nbegin\r\nend.\r\n";
    EXPECT_EQ(BufferText(IDE, Dir / "Project1.dpr"), Project);
    EXPECT_EQ(MessageLines(IDE), (std::vector<std::string>{
                                     MessageLine(Dir / "Unit3.pas", "Replaced Unit1 with Unit2", 6, 12),
                                     MessageLine(Dir / "Unit4.pas", "Replaced Unit1 with Unit2", 11, 3),
                                 }));
    // Every corrected file is on disk, and the units opened for the scan alone are closed again.
    EXPECT_EQ(Dir.Read("Project1.dpr"), Project);
    EXPECT_EQ(Dir.Read("Unit3.pas"),
              "unit Unit3;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Unit2;\r\n\r\nimplementation\r\n\r\nend.\r\n");
    EXPECT_EQ(Dir.Read("Unit4.pas"),
              "unit Unit4;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils;\r\n\r\nimplementation\r\n\r\nuses\r\n"
              "  Unit2;\r\n\r\nend.\r\n");
    // The loop variable hides the fixture's Module. It runs over whatever is still open, the
    // project file included, so a correction left in a buffer alone would show up here.
    for (auto& Module : IDE.Modules()) EXPECT_FALSE(Module->IsModified()) << Module->GetFileName();
    EXPECT_FALSE(IDE.FindOpenModule(Dir / "Unit3.pas"));
    EXPECT_FALSE(IDE.FindOpenModule(Dir / "Unit4.pas"));
}

// Compares the old and the saved names by the file they lead to, not by their spelling. Each case
// starts from a fresh folder and IDE, because a rename changes both.
TEST(RenameUnitCases, OldFilesGoExactlyWhenTheyAreOtherFilesThanTheSavedOnes) {
    struct Case {
        const char* Name;
        std::optional<std::string> Answer;  // none: the save dialog is cancelled
        bool OldFilesGo;
        std::vector<const char*> Saved;  // the files that hold the module afterwards
        size_t Prompts = 1;              // a refused name opens the dialog again, which is cancelled
    };
    // The link leads back to the folder itself, so link/Unit1.pas and Unit1.pas are one file, and
    // deleting the old name would destroy the code just saved. UNIT1.PAS is the opposite case: on
    // a file system that tells letter case apart it is a second file, so the old ones go, and the
    // form follows the new spelling as UNIT1.dfm.
    const Case Cases[] = {
        {"cancelled save dialog", std::nullopt, false, {"Unit1.pas", "Unit1.dfm"}},
        {"the same folder through a link", "link/Unit1.pas", false, {"link/Unit1.pas", "link/Unit1.dfm"}},
        {"only the letter case differs: another file here", "UNIT1.PAS", true, {"UNIT1.PAS", "UNIT1.dfm"}},
        {"another module of the project: refused", "Unit3.pas", false, {"Unit1.pas", "Unit1.dfm"}, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        WriteProject(Dir);
        Dir.Link(Dir.Root(), "link");
        TScriptedUser User;
        // No keeps the scan out of this test. In the cases that end without a rename to another
        // file the answer is not asked for and stays in the queue.
        User.Answers.push_back(IDNO);
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenProject(Dir / "Project1.dpr", true));
        ASSERT_TRUE(IDE.OpenFile(Dir / "Unit1.pas"));
        InterfacePtr<IOTAModule> Module = IDE.CurrentModule();
        // An empty optional in the queue stands for a cancelled dialog. For Unit3.pas one name is
        // queued but two prompts are expected: the refusal opens the dialog again, which then
        // finds no further name.
        User.FileNames.push_back(C.Answer ? std::optional(Dir / *C.Answer) : std::nullopt);

        TRenameUnitHelper(Module).Run();

        EXPECT_EQ(User.Prompts.size(), C.Prompts);
        EXPECT_EQ(Module->GetFileName(), Dir / C.Saved[0]);
        for (const char* Saved : C.Saved) {
            EXPECT_TRUE(fs::exists(Dir / Saved)) << Saved;
            EXPECT_TRUE(SameFile(Module->GetFileName(), Dir / C.Saved[0]));
        }
        EXPECT_EQ(ReadTextFile(Dir / C.Saved[0]).find("unit "), 0u) << "the saved code is there";
        // In the refused case Unit3.pas must still hold its own unit, which proves that the
        // refusal came before anything was written over it.
        EXPECT_EQ(ReadTextFile(Dir / "Unit3.pas").find("unit Unit3;"), 0u);
        for (const char* Old : {"Unit1.pas", "Unit1.dfm", "Unit1.dcu"})
            EXPECT_EQ(fs::exists(Dir / Old), !C.OldFilesGo) << Old;
        // The scan question doubles as a sign of how far the command went: it comes only when the
        // module has really moved to another file.
        EXPECT_EQ(User.Questions.size(), C.OldFilesGo ? 1u : 0u) << "the scan question";
        EXPECT_TRUE(MessageLines(IDE).empty());
    }
}

// The old files are deleted in the order source, form, compiled unit. With only the form
// write-protected, each answer shows its effect both on that file and on the one after it: No
// skips Unit1.dfm but still deletes Unit1.dcu, while Cancel leaves both.
TEST(RenameUnitCases, AReadOnlyOldFileIsDeletedOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* Name;
        int Answer;
        bool FormFileStays;
        bool CompiledUnitStays;
    };
    const Case Cases[] = {
        {"yes clears the attribute and deletes", IDYES, false, false},
        {"no keeps the file and goes on", IDNO, true, false},
        {"cancel ends the command silently", IDCANCEL, true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        WriteProject(Dir);
        // Only the owner's write permission is taken away. The rename writes the form to
        // Unit2.dfm, so the attribute does not matter until the old file is to be deleted.
        fs::permissions(Dir / "Unit1.dfm", fs::perms::owner_write, fs::perm_options::remove);
        TScriptedUser User;
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenProject(Dir / "Project1.dpr", true));
        ASSERT_TRUE(IDE.OpenFile(Dir / "Unit1.pas"));
        User.FileNames.push_back(Dir / "Unit2.pas");
        // The answers are used in the order the questions come: the first Yes is for the scan, the
        // second answer is for the read-only form file.
        User.Answers = {IDYES, C.Answer};

        TRenameUnitHelper Helper(IDE.CurrentModule());
        // Cancel leaves Run as EAbort, the exception that stands for a silent end, so the caller
        // sees it but the user gets no message. The other two answers must return normally.
        if (C.Answer == IDCANCEL)
            EXPECT_THROW(Helper.Run(), EAbort);
        else
            EXPECT_NO_THROW(Helper.Run());

        // The old files go last, once the corrections are saved: whatever the answer, those stay.
        EXPECT_FALSE(fs::exists(Dir / "Unit1.pas"));  // deleted before the form file
        EXPECT_EQ(fs::exists(Dir / "Unit1.dfm"), C.FormFileStays);
        EXPECT_EQ(fs::exists(Dir / "Unit1.dcu"), C.CompiledUnitStays);
        EXPECT_NE(Dir.Read("Project1.dpr").find("Unit2 in 'Unit2.pas'"), std::string::npos);
        EXPECT_NE(Dir.Read("Unit3.pas").find("Classes, Unit2;"), std::string::npos);
        ASSERT_EQ(User.Questions.size(), 2u);
        EXPECT_EQ(User.Questions[0].Text, ScanQuestion);
        EXPECT_EQ(User.Questions[1].Text, "File " + (Dir / "Unit1.dfm") + " is read only. Delete anyway?");
        EXPECT_EQ(User.Questions[1].Caption, "Rename Unit");
        EXPECT_EQ(User.Questions[1].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        // One line each for Unit3 and Unit4. They are there after Cancel too, because the scan was
        // finished before the first deletion.
        EXPECT_EQ(MessageLines(IDE).size(), 2u) << "the corrections";
    }
}

// The two modules that fail stand before Unit3 in the project's list, so the line for Unit3 proves
// that the scan went past them.
TEST_F(RenameUnit, AModuleThatCannotBeOpenedIsReportedAndTheScanGoesOn) {
    WriteProject(Dir,
                 "  Unit1 in 'Unit1.pas' {Form1},\r\n  Missing in 'Missing.pas',\r\n  Pipe in 'Pipe.pas',\r\n"
                 "  Unit3 in 'Unit3.pas'");
    // A FIFO would hang a reader that waits for a writer.
    ASSERT_EQ(mkfifo((Dir / "Pipe.pas").c_str(), 0600), 0);
    Open();
    User.FileNames.push_back(Dir / "Unit2.pas");
    User.Answers.push_back(IDYES);

    Run();

    // The lines come in the order of the project's list, and a failure has position 0, 0 because
    // there is no text to point at. In the expected texts / binds tighter than +, so the full path
    // is built before it is joined to the message.
    EXPECT_EQ(MessageLines(IDE),
              (std::vector<std::string>{
                  MessageLine(Dir / "Missing.pas",
                              "Cannot open file \"" + Dir / "Missing.pas" + "\". No such file or directory", 0, 0),
                  MessageLine(Dir / "Pipe.pas",
                              "Cannot open file \"" + Dir / "Pipe.pas" + "\". It is not a regular file", 0, 0),
                  MessageLine(Dir / "Unit3.pas", "Replaced Unit1 with Unit2", 6, 12),
              }));
}

// The rename itself does not depend on the scan: in both cases the old files go, while Unit3 is
// neither opened nor corrected.
TEST(RenameUnitCases, NoFileIsScannedWithoutAProjectOrAYes) {
    struct Case {
        const char* Name;
        bool WithProject;
        size_t Questions;
    };
    const Case Cases[] = {
        {"no active project: nobody is asked", false, 0},
        {"no to the scan question", true, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        WriteProject(Dir);
        TScriptedUser User;
        THostIDE IDE;
        if (C.WithProject) {
            ASSERT_TRUE(IDE.OpenProject(Dir / "Project1.dpr", true));
        }
        ASSERT_TRUE(IDE.OpenFile(Dir / "Unit1.pas"));
        User.FileNames.push_back(Dir / "Unit2.pas");
        // Without a project this answer is left over, which the expected count of zero questions
        // confirms.
        User.Answers.push_back(IDNO);

        TRenameUnitHelper(IDE.CurrentModule()).Run();

        for (const char* Old : {"Unit1.pas", "Unit1.dfm", "Unit1.dcu"}) EXPECT_FALSE(fs::exists(Dir / Old)) << Old;
        EXPECT_EQ(User.Questions.size(), C.Questions);
        EXPECT_FALSE(IDE.FindOpenModule(Dir / "Unit3.pas"));
        EXPECT_TRUE(MessageLines(IDE).empty());
        EXPECT_EQ(Screen->Cursor(), crDefault);
        // The entry the IDE renamed is saved before the file it named goes.
        if (C.WithProject) EXPECT_NE(Dir.Read("Project1.dpr").find("Unit2 in 'Unit2.pas'"), std::string::npos);
    }
}

TEST_F(RenameUnit, TheScanLeavesOpenOnlyWhatTheUserOpened) {
    WriteProject(Dir,
                 "  Unit1 in 'Unit1.pas' {Form1},\r\n  Unit3 in 'Unit3.pas',\r\n  Unit4 in 'Unit4.pas',\r\n"
                 "  Unit5 in 'Unit5.pas'");
    Dir.File("Unit5.pas", "unit Unit5;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    // Unit4 must be open before the rename starts, as that is what separates it from the units the
    // scan opens for itself. It comes before Open so that Unit1 is still the current module at the
    // end.
    ASSERT_TRUE(IDE.OpenFile(Dir / "Unit4.pas"));
    Open();
    User.FileNames.push_back(Dir / "Unit2.pas");
    User.Answers.push_back(IDYES);

    Run();

    // Unit3 was changed and saved, Unit5 only read: neither leaves an editor. Unit4, open
    // before, stays open, saved, with its change one undo step away.
    std::set<std::string> Open;
    for (auto& Module : IDE.Modules()) Open.insert(ExtractFileName(Module->GetFileName()));
    EXPECT_EQ(Open, (std::set<std::string>{"Project1Group.bpg", "Project1.dpr", "Unit2.pas", "Unit4.pas"}));
    EXPECT_NE(Dir.Read("Unit3.pas").find("Classes, Unit2;"), std::string::npos);
    // Disk and buffer have to agree, which shows that a unit the user had open is saved too and
    // not just changed in its editor.
    EXPECT_EQ(Dir.Read("Unit4.pas"), BufferText(IDE, Dir / "Unit4.pas"));
    TSourceEditor& Unit4 = IDE.FindOpenModule(Dir / "Unit4.pas")->SourceEditor();
    EXPECT_FALSE(Unit4.GetModified());
    ASSERT_TRUE(Unit4.Undo());
    // The undo brings back the spelling UNIT1 that the file had before, not the name as the
    // renamed module spelled it.
    EXPECT_NE(Unit4.Text().find("  UNIT1;"), std::string::npos);
}

TEST_F(RenameUnit, ACorrectedFileThatCannotBeSavedKeepsTheOldFiles) {
    // A unit larger than the file size limit allows stands for a disk that refuses it.
    WriteProject(Dir);
    // The 65,536 letters sit in a Pascal comment, so they make the file larger than the limit of
    // 16,384 bytes without adding code that could match the old name.
    Dir.File("Unit3.pas", "unit Unit3;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Unit1;\r\n\r\n{" +
                              std::string(64 * 1024, 'x') + "}\r\nimplementation\r\n\r\nend.\r\n");
    Open();
    User.FileNames.push_back(Dir / "Unit2.pas");
    User.Answers.push_back(IDYES);
    {
        // The limit object lives only as long as this block, so it covers the rename but not the
        // checks below. Holds is asserted first, because without a working limit the save would
        // succeed and the test would prove nothing.
        const TFileSizeLimit Limit(16 * 1024);
        ASSERT_TRUE(Limit.Holds());
        Run();
    }
    // The failure is shown to the user and does not leave Run. The scan still goes on to Unit4,
    // which is corrected, saved and closed below.
    ASSERT_EQ(User.Exceptions.size(), 1u);
    EXPECT_EQ(User.Exceptions[0], "Cannot save \"" + Dir / "Unit3.pas" + "\". File too large");
    // Unit3 on disk still uses Unit1, so Unit1 stays; the change waits in the open editor.
    for (const char* Old : {"Unit1.pas", "Unit1.dfm", "Unit1.dcu", "Unit2.pas", "Unit2.dfm"})
        EXPECT_TRUE(Exists(Old)) << Old;
    EXPECT_NE(Dir.Read("Unit3.pas").find("Classes, Unit1;"), std::string::npos);
    EXPECT_NE(BufferText(IDE, Dir / "Unit3.pas").find("Classes, Unit2;"), std::string::npos);
    EXPECT_TRUE(IDE.FindOpenModule(Dir / "Unit3.pas")->IsModified());
    EXPECT_NE(Dir.Read("Unit4.pas").find("  Unit2;"), std::string::npos);
    EXPECT_FALSE(IDE.FindOpenModule(Dir / "Unit4.pas"));
}

// Works on one buffer through ReplaceUnitReference, with no project behind it. In "uses Unit1,
// Unit1;" only the entry at column 6 changes, and in a program's entry the quoted file name is
// left as it is.
TEST(RenameUnitCases, ReplacesTheFirstUseOfTheOldNameInOneUndoStep) {
    struct Case {
        const char* Name;
        const char* FileName;
        std::string Text;
        std::string Expected;  // empty: unchanged and no message-view line
        int Line;
        int Column;
    };
    const Case Cases[] = {
        {"a use spelled UNIT1 becomes the new file's spelling", "A.pas",
         "unit A;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, UNIT1;\r\n\r\nimplementation\r\n\r\nend.\r\n",
         "unit A;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Unit2;\r\n\r\nimplementation\r\n\r\nend.\r\n", 6, 12},
        {"a program's entry keeps its quoted file name", "P.dpr",
         "program P;\r\n\r\nuses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};\r\n\r\nbegin\r\nend.\r\n",
         "program P;\r\n\r\nuses\r\n  Forms,\r\n  Unit2 in 'Unit1.pas' {Form1};\r\n\r\nbegin\r\nend.\r\n", 5, 3},
        {"only the first use is replaced", "B.pas",
         "unit B;\r\ninterface\r\nimplementation\r\nuses Unit1, Unit1;\r\nend.\r\n",
         "unit B;\r\ninterface\r\nimplementation\r\nuses Unit2, Unit1;\r\nend.\r\n", 4, 6},
        {"comments, strings and longer names are no use", "C.pas",
         "unit C;\r\ninterface\r\n{ uses Unit1 }\r\nconst S = 'Unit1';\r\nimplementation\r\nuses Unit10;\r\nend.\r\n",
         "", 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        THostIDE IDE;
        const std::string FileName = Dir / C.FileName;
        WriteTextFile(FileName, C.Text);
        InterfacePtr<TModule> Opened = IDE.OpenModule(FileName);
        ASSERT_TRUE(Opened);
        // Two counted references to one module: Opened gives access to the source editor for the
        // undo, Module is the interface the helper takes.
        InterfacePtr<IOTAModule> Module(Opened.get());
        TTestRenameUnitHelper Helper(Module);

        Helper.ReplaceUnitReference(GetModuleSourceEditor(Module), "Unit1", "Unit2");

        if (C.Expected.empty()) {
            EXPECT_EQ(BufferText(IDE, FileName), C.Text);
            EXPECT_TRUE(MessageLines(IDE).empty());
            continue;
        }
        EXPECT_EQ(BufferText(IDE, FileName), C.Expected);
        EXPECT_EQ(MessageLines(IDE),
                  (std::vector<std::string>{MessageLine(FileName, "Replaced Unit1 with Unit2", C.Line, C.Column)}));
        // One undo has to bring back the whole original text, so the replacement may not be split
        // into a deletion and an insertion of its own.
        ASSERT_TRUE(Opened->SourceEditor().Undo());
        EXPECT_EQ(BufferText(IDE, FileName), C.Text);
    }
}

}  // namespace

namespace {

// A name counts as the unit when it matches as a whole dotted name and no dot stands before it. So
// Utils is not found inside Core.Utils, X.Unit1.Y keeps its member, and fpjson.TOther is left
// alone when fpjson.Types is renamed.
TEST(RenameUnitCases, CorrectsWholeDottedNamesAndTheReferencesThroughTheUnit) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string OldName, NewName;
        std::string Expected;                        // empty: unchanged and no message-view line
        std::vector<std::pair<int, int>> Positions;  // of the message-view lines: line, column
    };
    // Columns refer to the line after all its changes. In "  Utils.A(Utils.B);" the second Utils
    // starts at column 11; the first replacement makes the line five characters longer, so the
    // message says 16. Qualified references are corrected only if the file's uses clause names the
    // old or the new unit; otherwise Unit1 may be a variable, as in the last case.
    const Case Cases[] = {
        {"Utils is not the last part of Core.Utils",
         "unit A;\r\ninterface\r\nuses Core.Utils, Utils;\r\nend.\r\n",
         "Utils",
         "Tools",
         "unit A;\r\ninterface\r\nuses Core.Utils, Tools;\r\nend.\r\n",
         {{3, 18}}},
        {"the dotted unit itself",
         "unit A;\r\ninterface\r\nuses Core.Utils, Utils;\r\nend.\r\n",
         "Core.Utils",
         "Core.Tools",
         "unit A;\r\ninterface\r\nuses Core.Tools, Utils;\r\nend.\r\n",
         {{3, 6}}},
        {"references through the unit, in code only",
         "unit A;\r\ninterface\r\nuses\r\n  Classes, Unit1;\r\ntype\r\n  T = Unit1.TThing;\r\nimplementation\r\n"
         "{ Unit1.TThing }\r\nconst S = 'Unit1.X';\r\nbegin // Unit1.Y\r\n  X.Unit1.Y := unit1.Z;\r\nend.\r\n",
         "Unit1",
         "Unit2",
         "unit A;\r\ninterface\r\nuses\r\n  Classes, Unit2;\r\ntype\r\n  T = Unit2.TThing;\r\nimplementation\r\n"
         "{ Unit1.TThing }\r\nconst S = 'Unit1.X';\r\nbegin // Unit1.Y\r\n  X.Unit1.Y := Unit2.Z;\r\nend.\r\n",
         {{4, 12}, {6, 7}, {11, 16}}},
        {"a dotted name through which code names a symbol",
         "unit A;\r\ninterface\r\nuses fpjson.Types;\r\nvar V: fpjson.Types.TThing; W: fpjson.TOther;\r\nend.\r\n",
         "fpjson.Types",
         "fpjson.Kinds",
         "unit A;\r\ninterface\r\nuses fpjson.Kinds;\r\nvar V: fpjson.Kinds.TThing; W: fpjson.TOther;\r\nend.\r\n",
         {{3, 6}, {4, 8}}},
        {"columns of the changed line",
         "program P;\r\nuses Utils;\r\nbegin\r\n  Utils.A(Utils.B);\r\nend.\r\n",
         "Utils",
         "Core.Tools",
         "program P;\r\nuses Core.Tools;\r\nbegin\r\n  Core.Tools.A(Core.Tools.B);\r\nend.\r\n",
         {{2, 6}, {4, 3}, {4, 16}}},
        {"a project file that already lists the new name",
         "program P;\r\nuses\r\n  Unit2 in 'Unit2.pas';\r\nbegin\r\n  Unit1.Run;\r\nend.\r\n",
         "Unit1",
         "Unit2",
         "program P;\r\nuses\r\n  Unit2 in 'Unit2.pas';\r\nbegin\r\n  Unit2.Run;\r\nend.\r\n",
         {{5, 3}}},
        {"a file that uses neither name: the old name is something else there",
         "unit A;\r\ninterface\r\nuses Classes;\r\nvar Unit1: TRec;\r\nimplementation\r\nbegin Unit1.X := 1; end.\r\n",
         "Unit1",
         "Unit2",
         "",
         {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        THostIDE IDE;
        const std::string FileName = Dir / "A.pas";
        WriteTextFile(FileName, C.Text);
        InterfacePtr<TModule> Opened = IDE.OpenModule(FileName);
        ASSERT_TRUE(Opened);
        InterfacePtr<IOTAModule> Module(Opened.get());
        TTestRenameUnitHelper Helper(Module);

        Helper.ReplaceUnitReference(GetModuleSourceEditor(Module), C.OldName, C.NewName);

        if (C.Expected.empty()) {
            EXPECT_EQ(BufferText(IDE, FileName), C.Text);
            EXPECT_TRUE(MessageLines(IDE).empty());
            continue;
        }
        EXPECT_EQ(BufferText(IDE, FileName), C.Expected);
        std::vector<std::string> Lines;
        for (auto [Line, Column] : C.Positions)
            Lines.push_back(MessageLine(FileName, "Replaced " + C.OldName + " with " + C.NewName, Line, Column));
        EXPECT_EQ(MessageLines(IDE), Lines);
        // With up to three replacements in a text, this shows that they are grouped: a single undo
        // takes back all of them.
        ASSERT_TRUE(Opened->SourceEditor().Undo()) << "one undo step";
        EXPECT_EQ(BufferText(IDE, FileName), C.Text);
    }
}

// Lets a real compiler judge the result where one is installed. The program and Unit3 both call
// Hello through the unit's full name, so a reference left behind would not compile.
TEST(RenameUnitCases, ARenamedDottedUnitLeavesAProjectThatBuilds) {
    TTempDir Dir;
    WriteTextFile(
        Dir / "Project1.dpr",
        "program Project1;\r\n\r\nuses\r\n  Core.Utils in 'Core.Utils.pas',\r\n  Unit3 in 'Unit3.pas';\r\n\r\n"
        "begin\r\n  Core.Utils.Hello;\r\n  Unit3.Greet;\r\nend.\r\n");
    WriteTextFile(Dir / "Core.Utils.pas",
                  "unit Core.Utils;\r\n\r\ninterface\r\n\r\nprocedure Hello;\r\n\r\nimplementation\r\n\r\n"
                  "procedure Hello;\r\nbegin\r\nend;\r\n\r\nend.\r\n");
    WriteTextFile(Dir / "Unit3.pas",
                  "unit Unit3;\r\n\r\ninterface\r\n\r\nprocedure Greet;\r\n\r\nimplementation\r\n\r\nuses\r\n"
                  "  Core.Utils;\r\n\r\nprocedure Greet;\r\nbegin\r\n  Core.Utils.Hello;\r\nend;\r\n\r\nend.\r\n");
    TScriptedUser User;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenProject(Dir / "Project1.dpr", true));
    ASSERT_TRUE(IDE.OpenFile(Dir / "Core.Utils.pas"));
    User.FileNames.push_back(Dir / "Core.Tools.pas");
    User.Answers.push_back(IDYES);

    TRenameUnitHelper(IDE.CurrentModule()).Run();

    EXPECT_FALSE(fs::exists(Dir / "Core.Utils.pas"));
    EXPECT_EQ(MessageLines(IDE), (std::vector<std::string>{
                                     MessageLine(Dir / "Project1.dpr", "Replaced Core.Utils with Core.Tools", 8, 3),
                                     MessageLine(Dir / "Unit3.pas", "Replaced Core.Utils with Core.Tools", 10, 3),
                                     MessageLine(Dir / "Unit3.pas", "Replaced Core.Utils with Core.Tools", 14, 3),
                                 }));
    ASSERT_TRUE(IDE.SaveAll());
    // Asking for the version serves as a test for the compiler. The skip comes after the checks
    // above, so those count on every machine.
    if (std::system("fpc -iV >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Free Pascal compiler";
    // Both output options point to the temporary folder, so nothing is written beside the sources
    // of the tests. The log is printed when the build fails.
    const std::string Command = "cd '" + Dir.Root() + "' && fpc -Mobjfpc -FE. -FU. Project1.dpr >fpc.log 2>&1";
    EXPECT_EQ(std::system(Command.c_str()), 0) << ReadTextFile(Dir / "fpc.log");
}

}  // namespace

namespace {

// The rename in a child process as the IDE runs it, answered Yes, killed at random moments:
// after every kill the project on disk names only files that exist and still compiles.
TEST(RenameUnitKilled, TheProjectOnDiskStillBuilds) {
    // Forks and returns the child's process id to the parent. The child does the rename in an
    // inner block, so that the IDE and the user are destroyed first, and then leaves through
    // _exit, which keeps it from running the exit handlers and the remaining tests of the parent's
    // copy. Status 2 means that the project could not be opened.
    auto Start = [](const TTempDir& Dir) {
        const pid_t Child = fork();
        if (Child != 0) return Child;
        {
            TScriptedUser User;
            THostIDE IDE;
            if (!IDE.OpenProject(Dir / "Prj.dpr", true) || !IDE.OpenFile(Dir / "Big.pas")) _exit(2);
            User.FileNames.push_back(Dir / "Huge.pas");
            User.Answers.push_back(IDYES);
            TRenameUnitHelper(IDE.CurrentModule()).Run();
        }
        _exit(0);
    };
    TProjectOnDisk Project("Prj.dpr");
    // One whole rename first: how long it takes here, and where it ends.
    std::chrono::microseconds Whole;
    {
        TTempDir Dir;
        WriteBigProject(Dir, 6);
        const auto Begin = std::chrono::steady_clock::now();
        const pid_t Child = Start(Dir);
        // A failed fork returns -1, which must not reach waitpid or kill, where it would mean any
        // child or every process.
        ASSERT_GT(Child, 0);
        int Status = 0;
        ASSERT_EQ(waitpid(Child, &Status, 0), Child);
        Whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Begin);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        EXPECT_FALSE(Dir.Exists("Big.pas"));
        EXPECT_NE(Dir.Read("Prj.dpr").find("Huge in 'Huge.pas'"), std::string::npos);
        EXPECT_EQ(Project.Problem(Dir.Root()), "");
    }
    // The fixed seed repeats the same random sequence in each run, but the moment of the kill
    // still varies with the measured time and the scheduling.
    std::mt19937 Random(20270102);
    for (int Round = 0; Round < 60; ++Round) {
        TTempDir Dir;
        WriteBigProject(Dir, 6);
        const pid_t Child = Start(Dir);
        ASSERT_GT(Child, 0);
        // The pause is drawn from zero to the time of a whole rename, so a kill may come before
        // the first write, between two saves or after the end.
        usleep(std::uniform_int_distribution<useconds_t>(0, useconds_t(Whole.count()))(Random));
        // The child may already have finished. Until waitpid collects it, its process id is not
        // given to another process, so the signal cannot hit a stranger. The exit status is not
        // checked, as either outcome is fine.
        kill(Child, SIGKILL);
        int Status = 0;
        // The disk is looked at only once the child is gone, so that nothing can change during the
        // check.
        ASSERT_EQ(waitpid(Child, &Status, 0), Child);
        ASSERT_EQ(Project.Problem(Dir.Root(), Child), "") << "round " << Round;
    }
    // The counts go into the test report without deciding the result. They show how many rounds
    // really cut a save short.
    RecordProperty("CutSaves", Project.CutSaves());
    RecordProperty("Compiles", Project.Compiles());
}

// A Lazarus form unit as Free Pascal's are written: its .pp keeps its extension, its .lfm goes
// with it, and its compiled unit goes with the object code beside it; an object file without a
// compiled unit beside it may be another program's and stays.
TEST_F(RenameUnit, AFreePascalFormUnitTakesItsFormFileAndCompiledUnitWithIt) {
    // Each pass has its own folder and IDE, while the scripted user is the fixture's. No project
    // is open, so no scan question comes and no answer is queued.
    for (bool Compiled : {true, false}) {
        SCOPED_TRACE(Compiled ? "compiled" : "an object file alone");
        TTempDir Here;
        Here.File("Form1.pp", "unit Form1;\n\ninterface\n\nimplementation\n\n{$R *.lfm}\n\nend.\n");
        Here.File("Form1.lfm", "object Form1: TForm1\nend\n");
        if (Compiled) Here.File("Form1.ppu", "PPU");
        Here.File("Form1.o", "ELF");
        THostIDE Local;
        ASSERT_TRUE(Local.OpenFile(Here / "Form1.pp"));
        InterfacePtr<IOTAModule> Unit = Local.CurrentModule();
        // Two files mean that the .lfm was recognised as the unit's form; without that it would
        // not be saved under the new name.
        ASSERT_EQ(Unit->GetModuleFileCount(), 2);
        User.FileNames.push_back(Here / "Main.pp");

        TRenameUnitHelper(Unit).Run();

        for (const char* New : {"Main.pp", "Main.lfm"}) EXPECT_TRUE(Here.Exists(New)) << New;
        for (const char* Old : {"Form1.pp", "Form1.lfm", "Form1.ppu"}) EXPECT_FALSE(Here.Exists(Old)) << Old;
        EXPECT_EQ(Here.Exists("Form1.o"), !Compiled);
        // The search is limited to position 0, so the text must begin with the new unit name: the
        // save changes the heading as well as the file name.
        EXPECT_EQ(Here.Read("Main.pp").rfind("unit Main;", 0), 0u) << Here.Read("Main.pp");
    }
}

}  // namespace
