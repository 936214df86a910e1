// The Add Unit picker: what it lists, the section it shows and answers, and
// the typed name it returns when nothing is selected.
#include "tests/finder/FinderTestSupport.h"

#include "finder/uUnitAdder.h"
#include "host/model/HostIDE.h"
#include "platform/vcl/ListBoxView.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

class TTestAdder : public TInspected<TFrmUnitAdder> {
public:
    TTestAdder() : TInspected(nullptr) {}
    // The caption loses its mark once the scan has handed over its last calls.
    void WaitForScan() {
        QTest::qWaitFor([&] { return Caption() == "Add Unit"; }, 30000);
        ASSERT_EQ(Caption(), "Add Unit");
    }
    // While set, each file the scan adds takes a little longer, so that the
    // scan's additions overlap what a test does on the user-interface thread.
    static inline std::atomic<bool> SlowScan = false;
    static inline std::atomic<int> Added = 0;

protected:
    bool KeepExtension() override {  // scan thread, once per file added
        ++Added;
        if (SlowScan) std::this_thread::sleep_for(std::chrono::microseconds(20));
        return TFrmUnitAdder::KeepExtension();
    }
};

class UnitAdderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* Name : {"lib/Alpha.pas", "lib/Alpha.dcu", "lib/Beta.pas", "lib/Gamma.dcu", "lib/Main.dcu",
                                 "browse/Browsed.pas", "units/Compiled.dcu", "units/Notes.txt"})
            Tree.File(Name);
        IDE.SetLibraryPath(Tree / "lib");
        IDE.SetBrowsingPath(Tree / "browse");
    }

    TFormPtr<TTestAdder> Open() {
        TFormPtr<TTestAdder> Adder = TForm::Create<TTestAdder>();
        Adder->WaitForScan();
        Adder->Window()->show();
        Adder->edUnitName->SetFocus();
        return Adder;
    }
    static void Type(TTestAdder& A, const char* Text) { QTest::keyClicks(A.edUnitName->Edit(), Text); }

    TPrivateRegistry Registry;
    TTempDir Tree;
    THostIDE IDE;
};

TEST_F(UnitAdderTest, ListsUnitNamesWithTheCompiledUnitsPath) {
    Tree.File("proj/App.dpr", "program App;\nuses\n  Main in 'src/Main.pas';\nbegin\nend.\n");
    Tree.File("proj/src/Main.pas");
    Tree.File("proj/App.dof", "[Directories]\nUnitDir=" + Tree / "units" + "\n");
    ASSERT_TRUE(IDE.OpenProject(Tree / "proj/App.dpr", true));
    auto A = Open();
    EXPECT_EQ(A->Entries(), (TEntries{
                                {"Alpha", Tree / "lib/Alpha.dcu"},  // compiled units are searched first
                                {"Beta", Tree / "lib/Beta.pas"},
                                {"Compiled", Tree / "units/Compiled.dcu"},
                                {"Gamma", Tree / "lib/Gamma.dcu"},
                                {"Main", Tree / "proj/src/Main.pas"},  // the project's own module first
                            }))
        << "no browsing path, no project file";
}

// Free Pascal's compiled units (.ppu, the object code beside them not) and its .pp sources are
// offered as the system offers .dcu and .pas.
TEST_F(UnitAdderTest, ListsFreePascalsCompiledUnitsAndSources) {
    for (const char* Name : {"fpc/StrUtils.ppu", "fpc/StrUtils.o", "fpc/Legacy.pp", "fpc/Both.pp", "fpc/Both.ppu"})
        Tree.File(Name);
    IDE.SetLibraryPath(Tree / "fpc");
    auto A = Open();
    EXPECT_EQ(A->Entries(), (TEntries{
                                {"Both", Tree / "fpc/Both.pp"},
                                {"Legacy", Tree / "fpc/Legacy.pp"},
                                {"StrUtils", Tree / "fpc/StrUtils.ppu"},
                            }));
}

TEST_F(UnitAdderTest, SectionLivesInTheRadioButtons) {
    struct TCase {
        const char* Name;
        std::vector<int> Set;
        const char* Click;  // the user's click afterwards, if any
        bool InterfaceChecked, ImplementationEnabled;
        int Answer;
    } Cases[] = {
        {"as laid out", {}, nullptr, true, true, 0},
        {"interface", {1, 0}, nullptr, true, true, 0},
        {"implementation", {1}, nullptr, false, true, 1},
        {"implementation, the user checks interface", {1}, "rbInterface", true, true, 0},
        {"program file: implementation greyed", {1, 2}, nullptr, true, false, 2},
        {"program file answers 2 whatever is clicked", {2}, "rbInterface", true, false, 2},
        {"back from a program file", {2, 1}, nullptr, false, true, 1},
        {"another value leaves the checks", {1, 7}, nullptr, false, true, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto A = Open();
        for (int Value : C.Set) A->SetTargetSection(Value);
        if (C.Click) QTest::mouseClick(dynamic_cast<TControl&>(*A->FindComponent(C.Click)).Widget(), Qt::LeftButton);
        EXPECT_EQ(A->rbInterface->Checked(), C.InterfaceChecked);
        EXPECT_EQ(A->rbImplementation->Checked(), !C.InterfaceChecked);
        EXPECT_EQ(A->rbImplementation->Enabled(), C.ImplementationEnabled);
        EXPECT_EQ(A->TargetSection(), C.Answer);
    }
}

TEST_F(UnitAdderTest, LayoutAndCaptions) {
    TFormPtr<TTestAdder> A = TForm::Create<TTestAdder>();
    EXPECT_EQ(A->Caption(), "Add Unit  (Running..)");
    EXPECT_EQ(A->ClassName(), "TFrmUnitAdder");
    EXPECT_EQ(A->lblAddTo->Caption(), "Add unit to");
    EXPECT_EQ(A->rbInterface->Caption(), "Inter&face");
    EXPECT_EQ(A->rbImplementation->Caption(), "I&mplementation");
    EXPECT_EQ(A->Constraints().MinWidth, 250);
    EXPECT_EQ(A->Constraints().MinHeight, 250);
    EXPECT_EQ(A->Width(), 306);
    EXPECT_EQ(A->Height(), 376);
    A->WaitForScan();
    // Between the list and the buttons.
    A->Window()->show();
    const int ListBottom = A->lbUnits->Widget()->geometry().bottom();
    const QWidget* Row = A->rbInterface->Widget()->parentWidget();
    EXPECT_LT(ListBottom, Row->geometry().top());
    EXPECT_LT(Row->geometry().bottom(), A->btnOK->Widget()->geometry().top());
    EXPECT_LT(A->rbInterface->Widget()->geometry().bottom(), A->rbImplementation->Widget()->geometry().top());
}

TEST_F(UnitAdderTest, TypedTextIsChosenWhenNothingIsSelected) {
    auto A = Open();
    Type(*A, "Unlisted.Name ");
    EXPECT_EQ(A->lbUnits->Count(), 0);
    ASSERT_TRUE(A->btnOK->Enabled());
    A->btnOK->Click();
    EXPECT_EQ(A->ModalResult(), mrOk);
    EXPECT_EQ(std::vector<std::string>(A->ChosenPaths().begin(), A->ChosenPaths().end()),
              std::vector<std::string>{"Unlisted.Name "})
        << "as typed, not trimmed";
}

TEST_F(UnitAdderTest, BlanksOnlyKeepOKDisabled) {
    auto A = Open();
    Type(*A, "   ");
    EXPECT_EQ(A->lbUnits->Count(), 0);
    EXPECT_FALSE(A->btnOK->Enabled());
}

TEST_F(UnitAdderTest, SelectedEntriesInListOrderOrTheTextWhenTheSelectionIsCleared) {
    {
        auto A = Open();
        Type(*A, "a");  // Alpha (selected, completed), Beta, Gamma, Main
        ASSERT_EQ(A->lbUnits->Count(), 4);
        A->lbUnits->SetSelected(2, true);
        A->btnOK->Click();
        EXPECT_EQ(std::vector<std::string>(A->ChosenPaths().begin(), A->ChosenPaths().end()),
                  (std::vector<std::string>{Tree / "lib/Alpha.dcu", Tree / "lib/Gamma.dcu"}));
    }
    {
        auto A = Open();
        Type(*A, "et");
        ASSERT_EQ(A->lbUnits->Count(), 1);
        A->lbUnits->SetSelected(0, false);
        A->btnOK->Click();
        EXPECT_EQ(std::vector<std::string>(A->ChosenPaths().begin(), A->ChosenPaths().end()),
                  std::vector<std::string>{"et"});
    }
}

TEST_F(UnitAdderTest, AChosenNameLosesOnlyAnExtensionTheFinderKnows) {
    const struct {
        const char* Entry;
        const char* Unit;
    } Cases[] = {
        {"Core.Utils", "Core.Utils"},            // typed: a dotted name keeps its parts
        {"Sys.Types.Extra", "Sys.Types.Extra"},  // however many
        {"Bar", "Bar"},
        {"/lib/Foo.dcu", "Foo"},
        {"Baz.PAS", "Baz"},
        {"Core.Utils.pas", "Core.Utils"},
        {"/src/Legacy.pp", "Legacy"},
        {"/units/StrUtils.ppu", "StrUtils"},
        {"Notes.inc", "Notes"},  // the configured extensions
        {"Unit1.abc", "Unit1"},
        {"/a.dir/Core.Net", "Core.Net"},
    };
    WriteFindExtensions(".pas,.inc,.abc");
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Entry);
        EXPECT_EQ(ChosenUnitName(C.Entry), C.Unit);
    }
}

}  // namespace

// The scan adds to the catalogue while the list reads it: each key, the rows
// drawn with their marks, the tips and the path line run among its additions.
// Under the sanitizers a read outside the catalogue's lock can show here, as a
// race or a use after free, when it meets a container the scan is growing.
TEST_F(UnitAdderTest, TypingWhileALargeFolderIsScanned) {
    const int Names = 4000;  // each as .pas and .dcu: every name shadows a copy
    for (int I = 0; I < Names; ++I) {
        Tree.File("big/Unit" + std::to_string(I) + ".pas");
        Tree.File("big/Unit" + std::to_string(I) + ".dcu");
    }
    IDE.SetLibraryPath(Tree / "big");
    TTestAdder::SlowScan = true;
    TTestAdder::Added = 0;
    TFormPtr<TTestAdder> A = TForm::Create<TTestAdder>();
    A->Window()->show();
    A->edUnitName->SetFocus();
    TListBoxView* View = A->lbUnits->View();
    int TypedDuringTheScan = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (; TTestAdder::Added < 2 * Names && std::chrono::steady_clock::now() < Deadline; ++TypedDuringTheScan) {
        Type(*A, "u1");
        QTest::keyClick(A->edUnitName->Edit(), Qt::Key_Down);
        if (const TListSource* Source = View->Source(); Source && Source->Count() > 0) {
            Source->Mark(0);
            Source->ToolTip(0);
        }
        View->viewport()->grab();
        QHelpEvent Help(QEvent::ToolTip, View->RowRect(0).center(),
                        View->viewport()->mapToGlobal(View->RowRect(0).center()));
        QApplication::sendEvent(View->viewport(), &Help);
        A->lblFullPath->SetFocus();
        A->edUnitName->SetText("");
        A->edUnitName->SetFocus();
    }
    A->WaitForScan();
    TTestAdder::SlowScan = false;
    A->edUnitName->SetText("");
    Type(*A, "unit");
    EXPECT_EQ(A->lbUnits->Count(), Names);
    RecordProperty("TypedDuringTheScan", TypedDuringTheScan);
}
