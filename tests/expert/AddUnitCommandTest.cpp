// Add Unit through its action, with the real module loaded into the IDE and
// the picker answered by a script.
#include "tests/support/LoadedExpert.h"
#include "tests/support/TempDir.h"

#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class AddUnitCommand : public TLoadedExpert {
protected:
    void SetUp() override {
        for (const char* Name : {"Alpha.pas", "Beta.dcu", "Gamma.pas", "Gamma.dcu"})
            Tree.File("lib/" + std::string(Name));
        IDE.SetLibraryPath(Tree / "lib");
        TLoadedExpert::SetUp();
    }
    void TearDown() override { Application->OnShowModal = nullptr; }

    TAction* AddUnit() { return Action("AddUnit"); }
    TSourceEditor& Open(const std::string& Content) {
        const std::string File = Tree.File("src/Unit1.pas", Content);
        EXPECT_TRUE(IDE.OpenFile(File));
        return IDE.FindOpenModule(File)->SourceEditor();
    }

    // Scripts the picker: waits for the scan's end, types "a", selects the rows,
    // lets Act choose the section, clicks OK. Records the section shown first.
    void Choose(std::vector<int> Rows, std::function<void(TForm&)> Act = nullptr) {
        Application->OnShowModal = [=, this](TObject& Object) {
            TForm& Form = dynamic_cast<TForm&>(Object);
            EXPECT_EQ(Form.ClassName(), "TFrmUnitAdder");
            Shown = dynamic_cast<TRadioButton&>(*Form.FindComponent("rbImplementation")).Checked() ? 1 : 0;
            Form.Window()->show();
            // Typed into a scan still running, the list keeps its selected rows and
            // is not filled in at the scan's end: the whole list needs the whole scan.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Form.Caption() == "Add Unit"; }, 30000)) << "the scan ends";
            auto& List = dynamic_cast<TListBox&>(*Form.FindComponent("lbUnits"));
            QTest::keyClicks(dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Edit(), "a");
            EXPECT_EQ(List.Count(), 3);  // Alpha, Beta, Gamma
            List.SetSelected(0, false);
            for (int Row : Rows) List.SetSelected(Row, true);
            if (Act) Act(Form);
            dynamic_cast<TButton&>(*Form.FindComponent("btnOK")).Click();
            return Form.ModalResult();
        };
    }

    TTempDir Tree;
    int Shown = -1;
};

const std::string Unit1 = "unit Unit1;\r\n\r\ninterface\r\n\r\nuses Beta;\r\n\r\nimplementation\r\n\r\nend.\r\n";

TEST_F(AddUnitCommand, ChosenUnitsGoIntoTheSectionShownAfterOK) {
    TSourceEditor& Editor = Open(Unit1);
    Editor.GetTopView()->SetCursorPos({1, 8});  // under the implementation keyword
    Choose({0, 2},
           [](TForm& Form) { dynamic_cast<TRadioButton&>(*Form.FindComponent("rbInterface")).SetChecked(true); });
    ASSERT_NE(AddUnit(), nullptr);
    AddUnit()->Execute();
    EXPECT_EQ(Shown, 1) << "proposed by the cursor";
    EXPECT_EQ(Editor.Text(), StringReplace(Unit1, "uses Beta;", "uses Beta, Alpha, Gamma;", rfNone));
}

TEST_F(AddUnitCommand, AnAlreadyUsedUnitEndsTheCommand) {
    TSourceEditor& Editor = Open(Unit1);
    Choose({0, 1, 2});  // Beta is used already
    try {
        AddUnit()->Execute();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Beta is already used in this unit");
    }
    EXPECT_EQ(Shown, 0);
    EXPECT_EQ(Editor.Text(), StringReplace(Unit1, "uses Beta;", "uses Beta, Alpha;", rfNone)) << "Gamma is not added";
}

TEST_F(AddUnitCommand, ATypedDottedNameIsAddedWhole) {
    TSourceEditor& Editor = Open(Unit1);
    Application->OnShowModal = [](TObject& Object) {
        TForm& Form = dynamic_cast<TForm&>(Object);
        Form.Window()->show();
        QTest::keyClicks(dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Edit(), "Core.Utils");
        dynamic_cast<TButton&>(*Form.FindComponent("btnOK")).Click();
        return Form.ModalResult();
    };
    AddUnit()->Execute();
    EXPECT_EQ(Editor.Text(), StringReplace(Unit1, "uses Beta;", "uses Beta, Core.Utils;", rfNone));
}

TEST_F(AddUnitCommand, CancelChangesNothing) {
    TSourceEditor& Editor = Open(Unit1);
    Application->OnShowModal = [](TObject& Object) {
        TForm& Form = dynamic_cast<TForm&>(Object);
        dynamic_cast<TButton&>(*Form.FindComponent("btnCancel")).Click();
        return Form.ModalResult();
    };
    AddUnit()->Execute();
    EXPECT_EQ(Editor.Text(), Unit1);
    EXPECT_FALSE(Editor.Undo());
}

}  // namespace
