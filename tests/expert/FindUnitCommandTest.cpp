// Find Unit through its action, with the real module loaded into the IDE.
#include "tests/support/LoadedExpert.h"
#include "tests/support/TempDir.h"

#include "host/model/EnvironmentOptions.h"
#include "host/model/Module.h"
#include "host/model/ModuleFileEditor.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace {

// Drives the FindUnit action over a library of four files and checks which modules the IDE has
// open afterwards. Each test installs an OnShowModal script that types into the dialog and clicks
// a button, then calls Execute, which runs the script before it returns. SetUp writes the files
// and sets the library path before the base class does its own setup.
class FindUnitCommand : public TLoadedExpert {
protected:
    void SetUp() override {
        // All four files hold the same unit name, so rows that match typed text such as "alpha"
        // can only come from the file names.
        for (const char* Name : {"Alpha.pas", "Beta.pas", "Gamma.pas", "Delta.pas"})
            Tree.File("lib/" + std::string(Name), "unit x;\n");
        IDE.SetLibraryPath(Tree / "lib");
        TLoadedExpert::SetUp();
    }
    // The scripts capture locals of the test by reference, so none may stay installed once the
    // test body has ended.
    void TearDown() override { Application->OnShowModal = nullptr; }

    TAction* FindUnit() { return Action("FindUnit"); }

    // Keeps the order in which the IDE lists its modules, which lets a test check the order of
    // opening too.
    std::vector<std::string> OpenFiles() {
        std::vector<std::string> Files;
        for (const InterfacePtr<TModule>& Module : IDE.Modules()) Files.push_back(Module->GetFileName());
        return Files;
    }

    TTempDir Tree;
};

// The dialog as the script sees it: a form whose controls are found by name.
TForm& AsForm(TObject& Object) { return dynamic_cast<TForm&>(Object); }
// These helpers cast to a reference, so a control of another class throws std::bad_cast instead of
// yielding a null pointer.
TEdit& EditNamed(TForm& Form, const char* Name) { return dynamic_cast<TEdit&>(*Form.FindComponent(Name)); }
TListBox& ListNamed(TForm& Form, const char* Name) { return dynamic_cast<TListBox&>(*Form.FindComponent(Name)); }
TButton& ButtonNamed(TForm& Form, const char* Name) { return dynamic_cast<TButton&>(*Form.FindComponent(Name)); }

TEST_F(FindUnitCommand, OKOpensTheChosenFilesInListOrder) {
    ASSERT_NE(FindUnit(), nullptr);
    std::string Caption;
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = AsForm(Object);
        Caption = Form.Caption();
        EXPECT_EQ(Form.ClassName(), "TFrmUnitFinder");
        Form.Window()->show();
        QTest::keyClicks(EditNamed(Form, "edUnitName").Edit(), "a");
        // Every name holds an "a" once the scan has found them all.
        QTest::qWaitFor([&] { return ListNamed(Form, "lbUnits").Count() >= 4; }, 30000);
        TListBox& List = ListNamed(Form, "lbUnits");
        EXPECT_EQ(List.Count(), 4);
        // Clears the row the dialog selects by itself, so that the selection is exactly what the
        // loop below makes it.
        List.SetSelected(0, false);
        // The sorted rows are Alpha 0, Beta 1, Delta 2 and Gamma 3. Selecting them as 3, 0, 2
        // shows that the files open in list order, not in the order of selection.
        for (int Item : {3, 0, 2}) List.SetSelected(Item, true);  // Gamma, Alpha, Delta
        ButtonNamed(Form, "btnOK").Click();
        return Form.ModalResult();
    };
    FindUnit()->Execute();
    // The caption was read before the wait for the scan, so only its first nine characters are
    // compared.
    EXPECT_EQ(Caption.substr(0, 9), "Find Unit");
    EXPECT_EQ(OpenFiles(),
              (std::vector<std::string>{Tree / "lib/Alpha.pas", Tree / "lib/Delta.pas", Tree / "lib/Gamma.pas"}));
    ASSERT_TRUE(IDE.FrontEditor());
    // Gamma is the last of the chosen rows, so its editor ends up in front.
    EXPECT_EQ(IDE.FrontEditor()->GetFileName(), Tree / "lib/Gamma.pas");
}

TEST_F(FindUnitCommand, CancelOpensNothing) {
    ASSERT_NE(FindUnit(), nullptr);
    bool Asked = false;
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = AsForm(Object);
        QTest::keyClicks(EditNamed(Form, "edUnitName").Edit(), "alpha");
        ButtonNamed(Form, "btnCancel").Click();
        Asked = true;
        return Form.ModalResult();
    };
    FindUnit()->Execute();
    // Without this check the test would also pass if the dialog had never been shown, since no
    // file would be open then either.
    EXPECT_TRUE(Asked);
    EXPECT_TRUE(OpenFiles().empty());
}

// The settings file that the IDE said at its start it cannot read: the command
// runs on the defaults, without a word more, and leaves the file as it is.
TEST_F(FindUnitCommand, OnASettingsFileThatDoesNotParseTheDialogRunsOnTheDefaults) {
    ASSERT_NE(FindUnit(), nullptr);
    // What the IDE holds in memory at its start when the file cannot be read.
    auto* Options = dynamic_cast<TEnvironmentOptions*>(IDE.GetEnvironmentOptions().get());
    Options->SetDefault("LibraryPath", Tree / "lib");
    Options->SetDefault("BrowsingPath", "");
    const std::string Unparsable =
        "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n"
        "\"FindExtensions\"=\".pp\"\n\"TFrmUnitFinder-Width\"=dword:00000100\n";
    // Written after the module has loaded, so the command meets the unreadable file when it runs.
    WriteTextFile(Registry.FileName(), Unparsable);
    std::vector<std::string> Told;
    // Message boxes and exceptions go into one list, so a complaint by either way fails the test.
    Application->OnMessageBox = [&](const std::string& Text, const std::string&, int Flags) {
        Told.push_back(Text);
        return DefaultMessageBoxAnswer(Flags);
    };
    Application->OnException = [&](const std::exception& E) { Told.push_back(E.what()); };
    // Stays -1 if the dialog never runs, which sets that case apart from an empty list.
    int Found = -1;
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = AsForm(Object);
        Form.Window()->show();
        QTest::keyClicks(EditNamed(Form, "edUnitName").Edit(), "a");
        QTest::qWaitFor([&] { return ListNamed(Form, "lbUnits").Count() >= 4; }, 30000);
        Found = ListNamed(Form, "lbUnits").Count();
        ButtonNamed(Form, "btnOK").Click();
        return Form.ModalResult();
    };
    FindUnit()->Execute();
    // TearDown resets only OnShowModal, and these two handlers refer to the local Told.
    Application->OnMessageBox = nullptr;
    Application->OnException = nullptr;

    EXPECT_EQ(Found, 4);
    // The script selects no row, so OK opens the one selected from the start, the first.
    EXPECT_EQ(OpenFiles(), std::vector<std::string>{Tree / "lib/Alpha.pas"});
    EXPECT_EQ(Told, std::vector<std::string>());
    EXPECT_EQ(ReadTextFile(Registry.FileName()), Unparsable);
}

}  // namespace
