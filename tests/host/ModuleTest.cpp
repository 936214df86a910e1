// Modules over real files: opening, the front editor, saving under a new
// name and closing.
#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace {

// The line ends are part of the test data. Where a save is cancelled, fails or is refused, the
// buffer is compared with this text byte for byte, so a lost \r would show.
const char* Unit1 = "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";
const char* Form1 = "object Form1: TForm1\r\nend\r\n";

// Reads the editor's buffer, not the file, so changes not yet saved are included. The cast from
// the interface to TModule throws std::bad_cast for an object of another class, which fails the
// test. Projects are passed in as well, so they have to be TModule objects too.
std::string SourceText(const InterfacePtr<IOTAModule>& Module) {
    return dynamic_cast<TModule&>(*Module).SourceEditor().Text();
}

}  // namespace

// The source editor comes first and the form file second. Other tests rely on these indexes when
// they ask for editor 0 or 1.
TEST(Module, UnitIsItsSourceAndFormFile) {
    TTempDir Disk;
    std::string Pas = Disk.File("Unit1.pas", Unit1);
    std::string Dfm = Disk.File("Unit1.dfm", Form1);
    // Locals are destroyed in reverse order, so the IDE is gone before the folder whose files it
    // has open. The other tests declare them in this order too.
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Pas));

    InterfacePtr<IOTAModule> Module = IDE.CurrentModule();
    ASSERT_TRUE(Module);
    EXPECT_EQ(Module->GetFileName(), Pas);
    ASSERT_EQ(Module->GetModuleFileCount(), 2);
    EXPECT_EQ(Module->GetModuleFileEditor(0)->GetFileName(), Pas);
    EXPECT_EQ(Module->GetModuleFileEditor(1)->GetFileName(), Dfm);
    EXPECT_TRUE(Supports<IOTAEditBuffer>(Module->GetModuleFileEditor(0)));
    EXPECT_FALSE(Supports<IOTASourceEditor>(Module->GetModuleFileEditor(1)));
    // The valid indexes are 0 and 1 here. One past the end gives an empty pointer instead of
    // throwing.
    EXPECT_FALSE(Module->GetModuleFileEditor(2));
    EXPECT_EQ(Module->GetModuleFileEditor(1)->GetModule(), Module);
    EXPECT_EQ(IDE.TopBuffer().get(), dynamic_cast<IOTAEditBuffer*>(Module->GetModuleFileEditor(0).get()));

    // Files without a form, and other kinds of text, have one source editor.
    for (const char* Name : {"Unit2.pas", "Config.inc", "notes.txt"}) {
        // A file just opened becomes the current module, which the next line relies on. No .dfm is
        // written beside these three, so a second editor would have to come from nowhere.
        ASSERT_TRUE(IDE.OpenFile(Disk.File(Name, "x")));
        EXPECT_EQ(IDE.CurrentModule()->GetModuleFileCount(), 1) << Name;
    }
}

TEST(Module, FindModuleTakesTheFullPathExactly) {
    TTempDir Disk;
    std::string Pas = Disk.File("Unit1.pas", Unit1);
    Disk.File("Unit1.dfm", Form1);
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Pas));
    InterfacePtr<IOTAModule> Module = IDE.FindModule(Pas);
    ASSERT_TRUE(Module);
    // The "sub/.." part is folded away before the comparison, although this test makes no folder
    // named sub.
    EXPECT_EQ(IDE.FindModule(Disk / "sub/../Unit1.pas"), Module);
    // The form file leads to the same module as the unit, because the module owns both files.
    EXPECT_EQ(IDE.FindModule(Disk / "Unit1.dfm"), Module);
    // The letter case has to match: the same path in capitals finds nothing.
    EXPECT_FALSE(IDE.FindModule(Disk / "UNIT1.PAS"));
    EXPECT_FALSE(IDE.FindModule(Disk / "Other.pas"));

    // Opening it again shows the open module instead of a second one.
    ASSERT_TRUE(IDE.OpenFile(Pas));
    EXPECT_EQ(IDE.GetModuleCount(), 1);
}

TEST(Module, OpenFileThatCannotBeReadChangesNothing) {
    TTempDir Disk;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Disk.File("A.pas", "unit A;")));
    InterfacePtr<IOTAModule> Current = IDE.CurrentModule();
    std::filesystem::create_directory(Disk / "Dir.pas");
    // Three ways to fail: a path with no file, a path that exists but is a folder, and an empty
    // name. Each has to return false and leave both the module count and the front module as they
    // were.
    for (const std::string& Name : {Disk / "Missing.pas", Disk / "Dir.pas", std::string()}) {
        EXPECT_FALSE(IDE.OpenFile(Name)) << Name;
        EXPECT_EQ(IDE.GetModuleCount(), 1);
        EXPECT_EQ(IDE.CurrentModule(), Current);
    }
}

TEST(Module, ShowBringsAnEditorToTheFront) {
    TTempDir Disk;
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Disk.File("A.pas", "unit A;")));
    // The form file gives B its editor at index 1, which is shown further down.
    Disk.File("B.dfm", Form1);
    ASSERT_TRUE(IDE.OpenFile(Disk.File("B.pas", "unit B;")));
    InterfacePtr<IOTAModule> A = IDE.FindModule(Disk / "A.pas");
    InterfacePtr<IOTAModule> B = IDE.FindModule(Disk / "B.pas");
    EXPECT_EQ(IDE.CurrentModule(), B);
    // Showing an editor makes its module the current one, although B was opened later.
    A->GetModuleFileEditor(0)->Show();
    EXPECT_EQ(IDE.CurrentModule(), A);
    // With the form file in front the module is current, but there is no source buffer on top.
    B->GetModuleFileEditor(1)->Show();
    EXPECT_EQ(IDE.CurrentModule(), B);
    EXPECT_FALSE(IDE.TopBuffer());
    // Closing the front module brings back the editor shown before.
    ASSERT_TRUE(B->Close());
    // A's source was shown just before B's form, so it is the next in line once B has gone.
    EXPECT_EQ(IDE.CurrentModule(), A);
    EXPECT_FALSE(IDE.FindModule(Disk / "B.pas"));
    // The pointer B still holds the module after it has closed, so its editor can be asked for its
    // module. A second Close does nothing and returns false.
    EXPECT_FALSE(B->GetModuleFileEditor(0)->GetModule()->Close());  // closed already
}

// Follows one rename through everything it touches: the two files, the unit heading, the project's
// entry and the undo history. It also pins what a rename leaves alone, namely the old files and
// the uses clauses of other units.
TEST(ModuleSave, WithNewNameWritesTheFilesAndRenamesHeadingAndProjectEntry) {
    TTempDir Disk;
    // The unit's file has LF line ends; the project refers to it with '\'.
    std::string Pas = Disk.File("src/Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n");
    Disk.File("src/Unit1.dfm", Form1);
    Disk.File("Other.pas", "unit Other;\r\ninterface\r\nuses Unit1;\r\nimplementation\r\nend.\r\n");
    std::string Dpr = Disk.File("App.dpr",
                                "program App;\r\nuses\r\n  Unit1 in 'src\\Unit1.pas' {Form1},\r\n"
                                "  Other in 'Other.pas';\r\nbegin\r\nend.\r\n");
    TScriptedUser User;
    User.FileNames.push_back(Disk / "src/Unit2");  // the extension is added
    THostIDE IDE;
    // The project has to be open before the save, since its entry for Unit1 is expected to change
    // along with the file.
    ASSERT_TRUE(IDE.OpenProject(Dpr, true));
    ASSERT_TRUE(IDE.OpenFile(Disk / "Other.pas"));
    // Opened last so that it is the current module, which the next line takes as the one to save.
    ASSERT_TRUE(IDE.OpenFile(Pas));
    InterfacePtr<IOTAModule> Module = IDE.CurrentModule();

    // With both arguments true the save asks for a name, and the prompt takes the one queued in
    // User.FileNames.
    ASSERT_TRUE(Module->Save(true, true));
    ASSERT_EQ(User.Prompts.size(), 1u);
    EXPECT_EQ(Module->GetFileName(), Disk / "src/Unit2.pas");
    EXPECT_EQ(Module->GetModuleFileEditor(1)->GetFileName(), Disk / "src/Unit2.dfm");
    // Only the name in the heading differs from the old file. The LF line ends are kept, although
    // the project and the other unit use CRLF.
    EXPECT_EQ(Disk.Read("src/Unit2.pas"), "unit Unit2;\n\ninterface\n\nimplementation\n\nend.\n");
    EXPECT_EQ(Disk.Read("src/Unit2.dfm"), Form1);
    EXPECT_TRUE(Disk.Exists("src/Unit1.pas"));  // the old files are left to the expert
    EXPECT_TRUE(Disk.Exists("src/Unit1.dfm"));
    EXPECT_FALSE(Module->GetModuleFileEditor(0)->GetModified());
    // The module is now found under its new path and no longer under the old one, although the old
    // file is still on disk.
    EXPECT_EQ(IDE.FindModule(Disk / "src/Unit2.pas"), Module);
    EXPECT_FALSE(IDE.FindModule(Pas));

    // The project's entry follows, in the project's buffer; the file waits for the project's own save.
    InterfacePtr<IOTAProject> Project = IDE.ActiveProject().get();
    EXPECT_EQ(
        SourceText(Project),
        "program App;\r\nuses\r\n  Unit2 in 'src\\Unit2.pas' {Form1},\r\n  Other in 'Other.pas';\r\nbegin\r\nend.\r\n");
    EXPECT_TRUE(Project->GetModuleFileEditor(0)->GetModified());
    // The entries are read from the project's buffer, so the new name shows here before the .dpr
    // file has been saved.
    EXPECT_EQ(Project->GetModule(0)->GetName(), "Unit2");
    EXPECT_EQ(Project->GetModule(0)->GetFileName(), Disk / "src/Unit2.pas");
    // References by unit name elsewhere are the expert's business.
    EXPECT_EQ(SourceText(IDE.FindModule(Disk / "Other.pas")),
              "unit Other;\r\ninterface\r\nuses Unit1;\r\nimplementation\r\nend.\r\n");

    // The heading's rename is one undo step of its own.
    auto& Editor = dynamic_cast<TModule&>(*Module).SourceEditor();
    // A single Undo has to bring the old heading back. The first 11 characters are \"unit \" (5),
    // \"Unit1\" (5) and the semicolon.
    ASSERT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Text().substr(0, 11), "unit Unit1;");
}

TEST(ModuleSave, CancelledOrFailedChangesNothing) {
    TTempDir Disk;
    std::string Pas = Disk.File("Unit1.pas", Unit1);
    TScriptedUser User;
    // An empty optional stands for a cancelled dialog. The second name lies in a folder that does
    // not exist, so there the writing itself fails.
    User.FileNames.push_back(std::nullopt);
    User.FileNames.push_back(Disk / "no/such/dir/Unit2.pas");
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Pas));
    InterfacePtr<IOTAModule> Module = IDE.CurrentModule();

    EXPECT_FALSE(Module->Save(true, true));
    EXPECT_FALSE(Module->Save(true, true));
    // Two saves failed but one exception was shown: cancelling is silent, and a failed write is
    // reported with the file name.
    ASSERT_EQ(User.Exceptions.size(), 1u);
    EXPECT_NE(User.Exceptions[0].find("Unit2.pas"), std::string::npos) << User.Exceptions[0];
    EXPECT_EQ(Module->GetFileName(), Pas);
    EXPECT_EQ(SourceText(Module), Unit1);
    // A failed save must not leave the buffer marked as changed, or closing the module would ask
    // about changes nobody made.
    EXPECT_FALSE(Module->GetModuleFileEditor(0)->GetModified());

    // The same name again is a plain save.
    User.FileNames.push_back(Pas);
    EXPECT_TRUE(Module->Save(true, true));
    EXPECT_EQ(Module->GetFileName(), Pas);
}

TEST(ModuleSave, RefusesUnusableNamesAndAsksBeforeReplacingAFile) {
    // One save under a new name, with what the user answers and what must come of it. An empty
    // Shown or Question means that no exception or no question may appear, not that it goes
    // unchecked.
    struct Case {
        const char* Name;
        std::string NewName;
        // Two refused cases queue a yes as well, so that a question asked there by mistake would
        // be answered with consent and the save would go through. The test then fails.
        std::deque<int> Answers;
        bool Saved;
        std::string Shown;     // part of the exception shown
        std::string Question;  // the question asked, its file name as Disk / NewName
        // Needed where the extension is added: \"Core.Utils\" is saved as \"Core.Utils.pas\",
        // since \".Utils\" is a part of the unit's name and not an extension.
        std::string SavedAs;   // when not NewName
    };
    const char* Other = "unit Other;\r\ninterface\r\nimplementation\r\nend.\r\n";
    const Case Cases[] = {
        {"a blank in the name", "My Unit.pas", {}, false, "\"My Unit\" is not a valid Pascal identifier"},
        {"a reserved word", "Begin.pas", {}, false, "\"Begin\" is not a valid Pascal identifier"},
        {"a leading digit", "1st.pas", {}, false, "not a valid Pascal identifier"},
        {"an empty part", "Core..Utils.pas", {}, false, "not a valid Pascal identifier"},
        {"the folder itself", ".", {}, false, "\".\" is not a valid Pascal identifier"},
        {"the folder above", "..", {}, false, "\"..\" is not a valid Pascal identifier"},
        {"a folder's name", "", {}, false, "\"\" is not a valid Pascal identifier"},
        {"a leading digit without the extension", "1bad", {}, false, "\"1bad\" is not a valid Pascal identifier"},
        {"a module of the open project", "Unit3.pas", {IDYES}, false, "Unit3.pas is a module of the project App.dpr"},
        {"an open module's file through a link", "link/Other.pas", {IDYES}, false, "a module of that name is open"},
        {"an existing file, kept", "Spare.pas", {IDNO}, false, "", "Spare.pas"},
        {"an existing file, replaced", "Spare.pas", {IDYES}, true, "", "Spare.pas"},
        {"a dotted name", "Core.Utils.pas", {}, true},
        {"a dotted name gets the unit's extension", "Core.Utils", {}, true, "", "", "Core.Utils.pas"},
        {"the extension in another letter case", "Core.Utils.PAS", {}, true},
        {"the unit's own file through a link", "link/Unit1.pas", {}, true},
    };
    // Every case gets a fresh folder, user and IDE, because a successful save changes files,
    // project and module names that the next case expects to find untouched.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Disk;
        std::string Pas = Disk.File("Unit1.pas", Unit1);
        Disk.File("Unit3.pas", "unit Unit3;");
        Disk.File("Spare.pas", "unit Spare;");
        Disk.File("Other.pas", Other);
        // The link points back at the folder itself, so link/Other.pas and Other.pas are one file
        // under two paths. Comparing the path texts would miss that the file belongs to an open
        // module.
        Disk.Link(Disk.Root(), "link");
        // Unit3 is listed here but not opened, while Other is opened but not listed. Each refusal
        // therefore has just one possible cause.
        const std::string Dpr =
            "program App;\r\nuses\r\n  Unit1 in 'Unit1.pas',\r\n  Unit3 in 'Unit3.pas';\r\nbegin\r\nend.\r\n";
        Disk.File("App.dpr", Dpr);
        TScriptedUser User;
        // Only one name is queued, so after a refusal there is no better one to give and the save
        // ends with false.
        User.FileNames.push_back(Disk / C.NewName);
        User.Answers = C.Answers;
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenProject(Disk / "App.dpr", true));
        ASSERT_TRUE(IDE.OpenFile(Disk / "Other.pas"));
        ASSERT_TRUE(IDE.OpenFile(Pas));
        InterfacePtr<IOTAModule> Module = IDE.CurrentModule();
        // Has to be read before the save, since afterwards a file that was there already looks the
        // same as one written by mistake.
        const bool Existed = Disk.Exists(C.NewName);

        EXPECT_EQ(Module->Save(true, true), C.Saved);

        ASSERT_EQ(User.Exceptions.size(), C.Shown.empty() ? 0u : 1u);
        if (!C.Shown.empty()) EXPECT_NE(User.Exceptions[0].find(C.Shown), std::string::npos) << User.Exceptions[0];
        ASSERT_EQ(User.Questions.size(), C.Question.empty() ? 0u : 1u);
        if (!C.Question.empty())
            EXPECT_EQ(User.Questions[0].Text, Disk / C.Question + " already exists.\r\nDo you want to replace it?");
        // These two hold whatever the outcome: neither a project's module nor an open module's
        // file may be overwritten, even when the user would have said yes.
        EXPECT_EQ(Disk.Read("Unit3.pas"), "unit Unit3;");
        EXPECT_EQ(Disk.Read("Other.pas"), Other);
        EXPECT_TRUE(SameFile(Disk / "Unit1.pas", Pas)) << "the unit's file is still there";
        // After a refusal or a no, the module's name, its text, the project's text and the file at
        // the chosen name are all as before.
        if (!C.Saved) {
            EXPECT_EQ(Module->GetFileName(), Pas);
            EXPECT_EQ(SourceText(Module), Unit1);
            EXPECT_EQ(SourceText(InterfacePtr<IOTAModule>(IDE.ActiveProject().get())), Dpr);
            EXPECT_EQ(Disk.Read("Spare.pas"), "unit Spare;");
            if (!Existed) EXPECT_FALSE(Disk.Exists(C.NewName)) << "nothing written";
            continue;
        }
        const std::string SavedAs = C.SavedAs.empty() ? C.NewName : C.SavedAs;
        EXPECT_EQ(Module->GetFileName(), Disk / SavedAs);
        // The file must match the buffer after the heading has changed, so the rename of the
        // heading comes before the writing or is written with it.
        EXPECT_EQ(Disk.Read(SavedAs), SourceText(Module));
        // For \"Core.Utils.pas\" the name without its extension is \"Core.Utils\", 10 characters.
        // With the 5 of \"unit \" the first 15 characters are compared, \"unit Core.Utils\".
        EXPECT_EQ(SourceText(Module).substr(0, 5 + ChangeFileExt(ExtractFileName(SavedAs), "").size()),
                  "unit " + ChangeFileExt(ExtractFileName(SavedAs), ""))
            << "the heading carries the name";
    }
}

TEST(ModuleSave, ARefusedNameOpensTheDialogAgainWithIt) {
    TTempDir Disk;
    const std::string Pas = Disk.File("Unit1.pas", Unit1);
    TScriptedUser User;
    // The first name is refused and the second accepted, within a single call of Save. Neither has
    // an extension, so the second also shows \".pas\" being added.
    User.FileNames = {Disk / "1bad", Disk / "Good"};
    THostIDE IDE;
    ASSERT_TRUE(IDE.OpenFile(Pas));
    InterfacePtr<IOTAModule> Module = IDE.CurrentModule();

    EXPECT_TRUE(Module->Save(true, true));

    ASSERT_EQ(User.Prompts.size(), 2u);
    EXPECT_EQ(User.PromptNames[1], Disk / "1bad") << "the dialog opens again on the refused name, to be mended";
    ASSERT_EQ(User.Exceptions.size(), 1u);
    EXPECT_NE(User.Exceptions[0].find("\"1bad\" is not a valid Pascal identifier"), std::string::npos);
    EXPECT_EQ(Module->GetFileName(), Disk / "Good.pas");

    // The same refused name given again ends the save, so that an answer that never changes cannot loop.
    TScriptedUser Stubborn;
    // The third name is a usable one and must never be asked for. If the loop went on past the
    // repeated \"2bad\", the save would succeed and the checks below would fail.
    Stubborn.FileNames = {Disk / "2bad", Disk / "2bad", Disk / "Never"};
    EXPECT_FALSE(Module->Save(true, true));
    EXPECT_EQ(Stubborn.Prompts.size(), 2u);
    EXPECT_EQ(Stubborn.Exceptions.size(), 1u) << "the refusal is said once";
    // The module keeps the name from the earlier successful save.
    EXPECT_EQ(Module->GetFileName(), Disk / "Good.pas");
}

// The close question has three answers, and the result is read in three places: the return value,
// the number of open modules and the file on disk.
TEST(ModuleClose, AsksAboutUnsavedChanges) {
    struct Case {
        const char* Name;
        int Answer;
        bool Closed;
        const char* OnDisk;
    };
    const Case Cases[] = {
        {"cancel keeps it open", IDCANCEL, false, "unit A;"},
        {"no closes without saving", IDNO, true, "unit A;"},
        {"yes saves, then closes", IDYES, true, "{x}unit A;"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Disk;
        TScriptedUser User;
        User.Answers.push_back(C.Answer);
        THostIDE IDE;
        ASSERT_TRUE(IDE.OpenFile(Disk.File("A.pas", "unit A;")));
        // Replacing nothing at position 0 inserts the text, which leaves the buffer changed. Only
        // the answer yes may bring \"{x}\" to the disk.
        dynamic_cast<TModule&>(*IDE.CurrentModule()).SourceEditor().Replace(0, 0, "{x}");
        // False means that the module stays open, as it does when the user cancels.
        EXPECT_EQ(IDE.CloseFile(Disk / "A.pas"), C.Closed);
        EXPECT_EQ(User.Questions.size(), 1u);
        EXPECT_EQ(IDE.GetModuleCount(), C.Closed ? 0 : 1);
        EXPECT_EQ(Disk.Read("A.pas"), C.OnDisk);
    }
}

TEST(Module, NewUnitTakesTheFirstFreeNameAndIsUnsaved) {
    TTempDir Disk;
    Disk.File("Unit1.pas", Unit1);
    THostIDE IDE;
    InterfacePtr<TModule> Module = IDE.NewUnit(Disk.Root());
    // Unit1.pas is on disk in this folder, so the first free number is 2.
    EXPECT_EQ(Module->GetFileName(), Disk / "Unit2.pas");
    // The cast gives the address of the IOTAModule part of the object, which is what the IDE's
    // pointer holds. It can differ from the address of the TModule itself.
    EXPECT_EQ(IDE.CurrentModule().get(), static_cast<IOTAModule*>(Module.get()));
    EXPECT_EQ(Module->SourceEditor().Text().substr(0, 13), "unit Unit2;\r\n");
    EXPECT_TRUE(Module->IsModified());
    EXPECT_FALSE(Disk.Exists("Unit2.pas"));
    // Unit2.pas is still not on disk, yet its name is taken by the open module. A free name has to
    // be free in both places.
    EXPECT_EQ(IDE.NewUnit(Disk.Root())->GetFileName(), Disk / "Unit3.pas");
    // With both arguments false the file is written under the name the module already has,
    // although it has never been saved.
    ASSERT_TRUE(Module->Save(false, false));
    // The buffer held \"\\r\\n\" after the heading, 13 characters in all, while the file has a
    // single \"\\n\" there, which makes 12.
    EXPECT_EQ(Disk.Read("Unit2.pas").substr(0, 12), "unit Unit2;\n");  // a new file has this system's line ends
}
