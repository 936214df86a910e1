// Find Unit through its action, with the real module loaded into the IDE.
#include "tests/support/LoadedExpert.h"
#include "tests/support/TempDir.h"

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

// The tests follow the FindUnit action from keystrokes to opened editors, with a script in
// Application->OnShowModal acting as the user. SetUp makes a folder of four units the IDE's
// library path before the module loads and opens nothing itself, so the files OpenFiles reports
// come from the action. The script reaches the controls through the lookup functions below and
// returns the form's ModalResult. It captures locals of the test by reference, so TearDown removes
// it.
class FindUnitCommand : public TLoadedExpert {
protected:
    void SetUp() override {
        for (const char* Name : {"Alpha.pas", "Beta.pas", "Gamma.pas", "Delta.pas"})
            Tree.File("lib/" + std::string(Name), "unit x;\n");
        IDE.SetLibraryPath(Tree / "lib");
        TLoadedExpert::SetUp();
    }
    void TearDown() override { Application->OnShowModal = nullptr; }

    TAction* FindUnit() { return Action("FindUnit"); }

    std::vector<std::string> OpenFiles() {
        std::vector<std::string> Files;
        for (const InterfacePtr<TModule>& Module : IDE.Modules()) Files.push_back(Module->GetFileName());
        return Files;
    }

    TTempDir Tree;
};

// The dialog as the script sees it: a form whose controls are found by name.
TForm& AsForm(TObject& Object) { return dynamic_cast<TForm&>(Object); }
// The name must exist on the form, as the result of the lookup is dereferenced; a control of
// another type makes the cast throw std::bad_cast.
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
        // Typing "a" has selected Alpha.pas, the first name beginning with it. Clearing that row
        // leaves the selection entirely to the next line.
        List.SetSelected(0, false);
        // The rows are Alpha 0, Beta 1, Delta 2, Gamma 3. Selecting them as 3, 0, 2 shows that the
        // files open by row, not in the order they were selected.
        for (int Item : {3, 0, 2}) List.SetSelected(Item, true);  // Gamma, Alpha, Delta
        ButtonNamed(Form, "btnOK").Click();
        return Form.ModalResult();
    };
    FindUnit()->Execute();
    // The caption was read before the wait for the scan, so only its first 9 characters, the
    // length of "Find Unit", are compared.
    EXPECT_EQ(Caption.substr(0, 9), "Find Unit");
    EXPECT_EQ(OpenFiles(),
              (std::vector<std::string>{Tree / "lib/Alpha.pas", Tree / "lib/Delta.pas", Tree / "lib/Gamma.pas"}));
    ASSERT_TRUE(IDE.FrontEditor());
    // Gamma.pas is the last row opened and so ends up in front.
    EXPECT_EQ(IDE.FrontEditor()->GetFileName(), Tree / "lib/Gamma.pas");
}

TEST_F(FindUnitCommand, CancelOpensNothing) {
    ASSERT_NE(FindUnit(), nullptr);
    bool Asked = false;
    Application->OnShowModal = [&](TObject& Object) {
        TForm& Form = AsForm(Object);
        QTest::keyClicks(EditNamed(Form, "edUnitName").Edit(), "alpha");
        ButtonNamed(Form, "btnCancel").Click();
        // Shows that the script ran; an action that never opened the dialog would leave no files
        // open either.
        Asked = true;
        return Form.ModalResult();
    };
    FindUnit()->Execute();
    EXPECT_TRUE(Asked);
    EXPECT_TRUE(OpenFiles().empty());
}

}  // namespace
