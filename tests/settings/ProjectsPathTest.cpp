// The project paths dialog and the directory dialog with its folder browser,
// answered by scripts through the platform's hooks.
#include "settings/uFrmProjectsPath.h"
#include "settings/uFrmSelectDir.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/win/ErrorMode.h"
#include "platform/win/FolderBrowser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Copies the items in list order, so one expectation can compare the whole content, including its
// length; an empty list gives an empty vector.
std::vector<std::string> ItemsOf(const TListBox& List) {
    std::vector<std::string> Items;
    for (int I = 0; I < List.Count(); ++I) Items.push_back(List.Items(I));
    return Items;
}

// The paths dialog is never run modally here: tests click its buttons directly, and only the
// directory dialog opened by New or Edit goes through the hook.
class ProjectsPathTest : public ::testing::Test {
protected:
    // Both hooks are global and their lambdas capture the fixture or a test's locals, so they must
    // be cleared before a later test can call them.
    void TearDown() override {
        Application->OnShowModal = nullptr;
        OnBrowseForFolder = nullptr;
    }

    // The directory dialog answers: what it was given, then OK with Typed, or Cancel.
    void AnswerDirectory(std::optional<std::string> Typed) {
        // Typed is captured by value because the hook runs after this function has returned.
        // Calling it again replaces the previous answer.
        Application->OnShowModal = [this, Typed](TObject& Object) {
            auto& Dialog = dynamic_cast<TFrmSelectDir&>(Object);
            Given = Dialog.Directory();
            if (!Typed) return mrCancel;
            Dialog.SetDirectory(*Typed);
            return mrOk;
        };
    }

    TFormPtr<TFrmProjectsPath> Dialog = TForm::Create<TFrmProjectsPath>(nullptr);
    // The starting text differs from the empty string, which is a real result: New opens the
    // directory dialog with an empty edit.
    std::string Given = "(not shown)";
};

TEST_F(ProjectsPathTest, Layout) {
    EXPECT_EQ(Dialog->Caption(), "Projects Paths");
    EXPECT_EQ(Dialog->Width(), 315);
    EXPECT_EQ(Dialog->Height(), 345);
    EXPECT_EQ(Dialog->GroupBox1->Caption(), "Di&rectories: ");
    EXPECT_EQ(Dialog->btnNew->Caption(), "&New...");
    EXPECT_EQ(Dialog->btnEdit->Caption(), "&Edit...");
    EXPECT_EQ(Dialog->btnDelete->Caption(), "&Delete");
    EXPECT_TRUE(Dialog->lbDirs->MultiSelect());
    EXPECT_TRUE(Dialog->btnOK->Default());
    EXPECT_EQ(Dialog->btnOK->ModalResult(), mrOk);
    EXPECT_TRUE(Dialog->btnCancel->Cancel());
    EXPECT_EQ(Dialog->btnCancel->ModalResult(), mrCancel);
}

TEST_F(ProjectsPathTest, EditAndDeleteFollowTheFocusedItem) {
    Dialog->SetPaths("/a,/b");
    EXPECT_TRUE(Dialog->btnNew->Enabled());
    EXPECT_FALSE(Dialog->btnEdit->Enabled()) << "no item is focused yet";
    EXPECT_FALSE(Dialog->btnDelete->Enabled());
    // The rows need a shown, laid out window before RowRect can give a position to click.
    Dialog->Window()->show();
    TListBoxView* View = Dialog->lbDirs->View();
    // The click goes to the viewport, which is the widget that receives mouse events in a Qt
    // scroll area. Using the mouse checks that a person's click updates the buttons, not just a
    // call to SetItemIndex.
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->RowRect(1).center());
    EXPECT_EQ(Dialog->lbDirs->ItemIndex(), 1);
    EXPECT_TRUE(Dialog->btnEdit->Enabled());
    EXPECT_TRUE(Dialog->btnDelete->Enabled());
}

TEST_F(ProjectsPathTest, DeleteRemovesTheSelectedItemsAndKeepsAnItemIndex) {
    struct TCase {
        const char* Name;
        int Index;
        std::vector<int> Selected;  // besides the item at Index, unless Index is listed as unselected
        std::vector<std::string> Left;
        // The index after a delete is the old one, limited to the last remaining row. With D at 3
        // focused and C and D removed, two items are left and the index becomes 1; with none left
        // it is -1.
        int IndexAfter;
    } Cases[] = {
        {"B focused and selected", 1, {}, {"A", "C", "D"}, 1},
        {"D focused, C and D selected: the new last item", 3, {2}, {"A", "B"}, 1},
        {"A focused, A and C selected", 0, {2}, {"B", "D"}, 0},
        {"all selected", 2, {0, 1, 3}, {}, -1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The same dialog serves all cases, so SetPaths has to replace what the previous case
        // left.
        Dialog->SetPaths("A,B,C,D");
        // The focused item is set first and the others are added to the selection. The first case
        // adds none and still loses B.
        Dialog->lbDirs->SetItemIndex(C.Index);
        for (int Item : C.Selected) Dialog->lbDirs->SetSelected(Item, true);
        Dialog->btnDelete->Click();
        EXPECT_EQ(ItemsOf(*Dialog->lbDirs), C.Left);
        EXPECT_EQ(Dialog->lbDirs->ItemIndex(), C.IndexAfter);
        // Edit and Delete need a focused item, so both are off once the list is empty.
        EXPECT_EQ(Dialog->btnEdit->Enabled(), C.IndexAfter != -1);
        EXPECT_EQ(Dialog->btnDelete->Enabled(), C.IndexAfter != -1);
        EXPECT_TRUE(Dialog->btnNew->Enabled());
    }
}

TEST_F(ProjectsPathTest, EditChangesOnlyTheFocusedItem) {
    Dialog->SetPaths("A,B,C");
    Dialog->lbDirs->SetItemIndex(1);
    // Rows 0 and 2 are selected as well, to show that Edit goes by the focus and not by the
    // selection.
    Dialog->lbDirs->SetSelected(0, true);
    Dialog->lbDirs->SetSelected(2, true);
    AnswerDirectory("B2");
    Dialog->btnEdit->Click();
    EXPECT_EQ(Given, "B");
    EXPECT_EQ(ItemsOf(*Dialog->lbDirs), (std::vector<std::string>{"A", "B2", "C"}));
    EXPECT_EQ(Dialog->lbDirs->ItemIndex(), 1);
    // Replacing the text of row 1 must lose neither the focus nor the selection of any row.
    EXPECT_EQ(Dialog->lbDirs->SelectedItems(), (std::vector<int>{0, 1, 2}));

    AnswerDirectory(std::nullopt);
    Dialog->btnEdit->Click();
    EXPECT_EQ(Given, "B2");
    EXPECT_EQ(Dialog->Paths(), "A,B2,C") << "Cancel changes nothing";
}

TEST_F(ProjectsPathTest, NewAppendsWhateverWasTyped) {
    Dialog->SetPaths("/b,/a");
    // A duplicate, an empty text and a folder that does not exist are each added as they are:
    // nothing is checked or merged.
    for (const char* Typed : {"/b", "", "/does/not/exist"}) {
        AnswerDirectory(Typed);
        Dialog->btnNew->Click();
        EXPECT_EQ(Given, "") << "the edit starts empty";
        EXPECT_EQ(Dialog->lbDirs->ItemIndex(), Dialog->lbDirs->Count() - 1) << "the new folder is the focused one";
        EXPECT_TRUE(Dialog->btnEdit->Enabled() && Dialog->btnDelete->Enabled());
    }
    // Cancel adds no item, so the final list has the two original entries and the three typed
    // ones.
    AnswerDirectory(std::nullopt);
    Dialog->btnNew->Click();
    EXPECT_EQ(ItemsOf(*Dialog->lbDirs), (std::vector<std::string>{"/b", "/a", "/b", "", "/does/not/exist"}));
}

TEST_F(ProjectsPathTest, ADirectoryWithABlankComesBackAsOneItem) {
    AnswerDirectory("/home/u/My Projects");
    Dialog->btnNew->Click();
    AnswerDirectory("/src");
    Dialog->btnNew->Click();
    const std::string Paths = Dialog->Paths();
    // The item with a blank is put in double quotes, while /src needs none.
    EXPECT_EQ(Paths, "\"/home/u/My Projects\",/src");
    // A fresh dialog reads the string back, so the result depends on the text alone and not on
    // items kept by the first one.
    TFormPtr<TFrmProjectsPath> Again = TForm::Create<TFrmProjectsPath>(nullptr);
    Again->SetPaths(Paths);
    EXPECT_EQ(ItemsOf(*Again->lbDirs), (std::vector<std::string>{"/home/u/My Projects", "/src"}));
}

TEST_F(ProjectsPathTest, SelectDirLayoutAndItsUnchangedText) {
    TFormPtr<TFrmSelectDir> Select = TForm::Create<TFrmSelectDir>(nullptr);
    EXPECT_EQ(Select->Caption(), "Select Directory");
    EXPECT_EQ(Select->Label1->Caption(), "&Directory:");
    // The buddy link is what makes the label's Alt+D shortcut move the focus to the edit.
    EXPECT_EQ(static_cast<QLabel*>(Select->Label1->Widget())->buddy(), Select->edDirectory->Widget());
    EXPECT_EQ(Select->btnBrowse->Caption(), "...");
    EXPECT_EQ(Select->Directory(), "");
    Select->Window()->show();
    EXPECT_EQ(Select->ClientWidth(), 346);
    EXPECT_EQ(Select->ClientHeight(), 84);
    // Leading and trailing blanks and an odd path must come back unchanged, since Directory
    // neither trims nor checks the text.
    Select->edDirectory->SetText("  not/a dir ");
    EXPECT_EQ(Select->Directory(), "  not/a dir ");
}

TEST_F(ProjectsPathTest, BrowseStartsAtTheEditsDirectoryOrTheCurrentOne) {
    struct TCase {
        const char* Name;
        std::string Edit;
        std::optional<std::string> Answer;  // none: the user cancels
        std::string Start, EditAfter;
    } Cases[] = {
        {"empty edit, cancelled", "", std::nullopt, GetCurrentDir(), ""},
        {"empty edit, a folder confirmed", "", "/picked", GetCurrentDir(), "/picked"},
        {"typed directory, cancelled", "/typed", std::nullopt, "/typed", "/typed"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Records what the browser hook was called with; it is made anew for each case, so nothing
        // carries over.
        struct TAsked {
            std::string Title, Start;
            UINT ErrorMode = 0;
            QWidget* Owner = nullptr;
        } Asked;
        OnBrowseForFolder = [&](const std::string& Title, std::string& Directory, QWidget* Owner) {
            // Directory comes in as the start folder and goes out as the answer, so it is copied
            // before being overwritten. The error mode is read here because it matters only while
            // the browser is open.
            Asked = {Title, Directory, GetErrorMode(), Owner};
            if (!C.Answer) return false;
            Directory = *C.Answer;
            return true;
        };
        TFormPtr<TFrmSelectDir> Select = TForm::Create<TFrmSelectDir>(nullptr);
        Select->SetDirectory(C.Edit);
        // The click happens inside ShowModal, when Select is the active form and so the expected
        // owner. The dialog always ends with Cancel, but its edit can still be read afterwards.
        Application->OnShowModal = [&](TObject&) {
            Select->btnBrowse->Click();
            return mrCancel;
        };
        // A mode other than the one expected during browsing is set first, so that both the change
        // and the return to it can be seen.
        const UINT Before = SetErrorMode(0x8000);
        Select->ShowModal();
        EXPECT_EQ(Asked.Title, "Select a directory");
        EXPECT_EQ(Asked.Start, C.Start);
        EXPECT_EQ(Asked.ErrorMode, SEM_FAILCRITICALERRORS);
        EXPECT_EQ(Asked.Owner, Select->Window()) << "over the active form";
        // SetErrorMode returns the mode it replaces, so this one call checks that browsing put
        // 0x8000 back and also restores the mode from before the test.
        EXPECT_EQ(SetErrorMode(Before), 0x8000u) << "restored";
        EXPECT_EQ(Select->Directory(), C.EditAfter);
    }
}

TEST_F(ProjectsPathTest, AfterAFolderIsChosenEnterPressesOK) {
    for (bool Chosen : {true, false}) {
        SCOPED_TRACE(Chosen ? "a folder chosen" : "the browser cancelled");
        OnBrowseForFolder = [&](const std::string&, std::string& Directory, QWidget*) {
            if (Chosen) Directory = "/picked";
            return Chosen;
        };
        TFormPtr<TFrmSelectDir> Select = TForm::Create<TFrmSelectDir>(nullptr);
        QWidget* FocusAfter = nullptr;
        // No modal hook is set, so ShowModal runs a real loop and this callback fires inside it.
        // The window is the timer's context, so the callback is dropped if the window goes first.
        QTimer::singleShot(0, Select->Window(), [&] {
            // Qt reports a focus widget only for an active window, so activation has to come
            // before the click.
            ASSERT_TRUE(QTest::qWaitForWindowActive(Select->Window()));
            QTest::mouseClick(Select->btnBrowse->Widget(), Qt::LeftButton);
            // Taken before Enter is sent, because closing the dialog would move the focus.
            FocusAfter = QApplication::focusWidget();
            if (Chosen) QTest::keyClick(FocusAfter, Qt::Key_Return);
            // Ends the loop when no button has: after a cancelled browse, or if Enter did not
            // reach OK, which then shows as a wrong result instead of a hang.
            if (Select->ModalResult() == mrNone) Select->SetModalResult(mrCancel);
        });
        const int Result = Select->ShowModal();
        if (Chosen) {
            EXPECT_EQ(FocusAfter, Select->edDirectory->Widget()) << "the path edit";
            EXPECT_EQ(Result, mrOk);
            EXPECT_EQ(Select->Directory(), "/picked");
        } else {
            EXPECT_EQ(FocusAfter, Select->btnBrowse->Widget()) << "the button keeps it";
        }
    }
}

}  // namespace
