// Find Declaration through its action, with the real module loaded into the IDE and the dialog
// answered by a script: the identifier under the cursor typed, the rows, and the unit added.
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
#include <QTest>

namespace {

// Runs the FindDeclaration action from a cursor position in an open unit to the edited text. SetUp
// lays out a small library, Open gives a test its editor, and Choose installs the script that
// answers the dialog. That script must be in place before Execute. It leaves what the dialog
// showed in Typed and Rows, which the test compares once Execute has returned.
class FindDeclarationCommand : public TLoadedExpert {
protected:
    void SetUp() override {
        // Classes declares nothing itself and only includes classesh.inc, so a row for it must
        // name the unit Classes but give the path of the include file.
        Tree.File("lib/Classes.pas", "unit Classes;\ninterface\n{$I classesh.inc}\nimplementation\nend.\n");
        // Conditional, so that the compiler's choice is the unit after it in the folder.
        Tree.File("lib/classesh.inc", "{$IFDEF FPC}\ntype\n  TStringList = class\n  end;\n{$ENDIF}\n");
        Tree.File("lib/Lists.pas", "unit Lists;\ninterface\nconst TStringList = 1;\nimplementation\nend.\n");
        IDE.SetLibraryPath(Tree / "lib");
        TLoadedExpert::SetUp();
    }
    // The handler captures the fixture and Application outlives it, so the handler is dropped
    // after each test.
    void TearDown() override { Application->OnShowModal = nullptr; }

    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return an editor.
    TSourceEditor& Open(const std::string& Content) {
        const std::string File = Tree.File("src/Names.pas", Content);
        EXPECT_TRUE(IDE.OpenFile(File));
        return IDE.FindOpenModule(File)->SourceEditor();
    }

    // Waits for the scan's end, records what the edit and the list show, chooses Row and clicks OK.
    void Choose(int Row) {
        // Row is captured by value because the handler runs inside Execute, after Choose has
        // returned.
        Application->OnShowModal = [=, this](TObject& Object) {
            TForm& Form = dynamic_cast<TForm&>(Object);
            EXPECT_EQ(Form.ClassName(), "TFrmDeclarationFinder");
            Form.Window()->show();
            EXPECT_TRUE(QTest::qWaitFor([&] { return Form.Caption() == "Find Declaration"; }, 30000));
            Typed = dynamic_cast<TEdit&>(*Form.FindComponent("edUnitName")).Text();
            auto& List = dynamic_cast<TListBox&>(*Form.FindComponent("lbUnits"));
            Rows.clear();
            for (int I = 0; I < List.Count(); ++I) Rows.push_back(List.Items(I));
            // Sets each row, not just the wanted one, so a row selected beforehand cannot be
            // accepted along with it.
            for (int I = 0; I < List.Count(); ++I) List.SetSelected(I, I == Row);
            dynamic_cast<TButton&>(*Form.FindComponent("btnOK")).Click();
            return Form.ModalResult();
        };
    }

    TTempDir Tree;
    std::string Typed;
    std::vector<std::string> Rows;
};

const std::string Names =
    "unit Names;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nvar\r\n  L: TStringList;\r\n\r\nend.\r\n";

TEST_F(FindDeclarationCommand, TheIdentifierUnderTheCursorAndTheUnitAddedWhereItIsUsed) {
    TSourceEditor& Editor = Open(Names);
    Editor.GetTopView()->SetCursorPos({8, 8});  // inside TStringList
    Choose(1);
    Action("FindDeclaration")->Execute();
    EXPECT_EQ(Typed, "TStringList");
    // Lists comes first although Classes precedes it in the alphabet, because its declaration is
    // not conditional. Choose(1) therefore takes Classes.
    EXPECT_EQ(Rows, (std::vector<std::string>{
                        "TStringList \u2014 1. Lists (constant, " + Tree / "lib/Lists.pas" + ")",
                        "TStringList \u2014 2. Classes (type, conditional, " + Tree / "lib/classesh.inc" + ")"}));
    // The only use is below implementation, so the new clause goes there and not under interface.
    EXPECT_EQ(Editor.Text(),
              StringReplace(Names, "implementation\r\n", "implementation\r\n\r\nuses\r\n  Classes;\r\n", rfNone));
    EXPECT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Text(), Names) << "one undo step";
}

TEST_F(FindDeclarationCommand, UsedInTheInterfaceTheUnitGoesThere) {
    const std::string InInterface =
        StringReplace(Names, "interface\r\n", "interface\r\n\r\nvar G: TStringList;\r\n", rfNone);
    TSourceEditor& Editor = Open(InInterface);
    Editor.GetTopView()->SetCursorPos({19, 5});  // just after TStringList
    Choose(0);
    Action("FindDeclaration")->Execute();
    EXPECT_EQ(Typed, "TStringList");
    EXPECT_EQ(Editor.Text(),
              StringReplace(InInterface, "interface\r\n", "interface\r\n\r\nuses\r\n  Lists;\r\n", rfNone));
}

}  // namespace
