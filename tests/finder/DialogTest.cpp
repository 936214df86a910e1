// The finder dialog with real widgets: typing, completing, keys forwarded to
// the list, choosing, the path line, the saved size and the sizing rule.
#include "ide/ToolsAPI.h"
#include "tests/finder/FinderTestSupport.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/Keys.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

// Real Qt key, mouse and tooltip events are sent to the finder dialog, and the tests read back its
// list, edit, path line and chosen paths. The fixture fills a directory with four units, and Open
// returns a dialog that has finished its scan and has the focus in the name edit. From there typed
// text filters the list, the list's current entry flows back into the edit and the path line, and
// OK turns the selection into paths. Further tests look at the sizes kept in the registry between
// dialogs, and at marks and tips for names found twice, with and without a compiler behind
// BorlandIDEServices.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is long on purpose: the path line has to shorten it, which the path line test
        // relies on. Dir returns it with a trailing slash, so a file name can be appended
        // directly.
        Lib = Tree.Dir("a folder with a rather long name/and another one below it/lib");
        // The names are picked for the filters: s is in all four, sys in two but at the beginning
        // of only one, tools in one and zzz in none. File takes a path relative to the root, hence
        // the root cut off Lib.
        for (const char* Name : {"Classes.pas", "MySysTools.pas", "SysUtils.pas", "Windows.pas"})
            Tree.File(Lib.substr(Tree.Root().size()) + Name);
    }

    TFormPtr<TTestFinder> Open() {
        TFormPtr<TTestFinder> Finder =
            TForm::Create<TTestFinder>(TFinderSetup{.Dirs = {{Lib}}, .Extensions = {{".pas"}}});
        // Without the wait a test could type before the files are found and see a short list.
        Finder->WaitForScan();
        Finder->Window()->show();
        Finder->Window()->activateWindow();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The window has to be active before the edit can take the
        // keyboard focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Finder->Window()));
        Finder->edUnitName->SetFocus();
        return Finder;
    }

    static QLineEdit* Edit(TTestFinder& F) { return F.edUnitName->Edit(); }
    static void Type(TTestFinder& F, const char* Text) { QTest::keyClicks(Edit(F), Text); }
    static void Key(TTestFinder& F, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        QTest::keyClick(Edit(F), K, M);
    }
    static std::vector<std::string> Items(TTestFinder& F) {
        std::vector<std::string> R;
        for (int I = 0; I < F.lbUnits->Count(); ++I) R.push_back(F.lbUnits->Items(I));
        return R;
    }
    static std::string Selected(TTestFinder& F) { return Edit(F)->selectedText().toStdString(); }
    // The line shows its text from the first character, and when Whole all of
    // it, unscrolled: from the beginning to the end the caret moves by the
    // text's whole width.
    // Where the caret is drawn; the line edit scrolls to it as it paints.
    static int Caret(QLineEdit* Edit) {
        // The picture is thrown away; drawing it brings the scroll position up to date before the
        // rectangle is asked for.
        Edit->grab();
        return Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    }
    // Whether the text is scrolled is measured with the caret. In a line too narrow for its text
    // the caret at the end stays within the control, so the distance from the first position comes
    // out smaller than the text's width. One pixel is allowed for rounding.
    static void ExpectShownFromTheBeginning(TEdit& Line, bool Whole) {
        QLineEdit* Edit = Line.Edit();
        // Checked before the caret is moved below, which would hide a wrong position.
        EXPECT_EQ(Edit->cursorPosition(), 0) << "the caret at the beginning";
        if (!Whole) return;
        Edit->setCursorPosition(0);
        const int Start = Caret(Edit);
        Edit->setCursorPosition(int(Edit->text().size()));
        EXPECT_NEAR(Caret(Edit) - Start, QFontMetrics(Edit->font()).horizontalAdvance(Edit->text()), 1)
            << "all of " << Line.Text() << " drawn in " << Edit->width() << " pixels";
        // The caret goes back to the beginning, where the next call expects it.
        Edit->setCursorPosition(0);
    }
    QPoint ItemCenter(TTestFinder& F, int Row) { return F.lbUnits->View()->RowRect(Row).center(); }

    TPrivateRegistry Registry;
    TTempDir Tree;
    std::string Lib;
};

TEST_F(DialogTest, TypingFiltersSelectsAndCompletes) {
    auto F = Open();
    EXPECT_TRUE(Items(*F).empty()) << "nothing typed, nothing listed";
    EXPECT_FALSE(F->btnOK->Enabled());

    Type(*F, "sys");
    EXPECT_EQ(Items(*F), (std::vector<std::string>{"MySysTools.pas", "SysUtils.pas"}));
    // The selection goes to the first entry that begins with the text, not to the first one
    // listed: MySysTools.pas only contains it.
    EXPECT_EQ(F->lbUnits->ItemIndex(), 1);
    EXPECT_TRUE(F->lbUnits->Selected(1));
    EXPECT_EQ(F->edUnitName->Text(), "SysUtils.pas") << "completed in the entry's letter case";
    // The three typed characters stay in front of the selection, so the next key replaces only the
    // completed rest.
    EXPECT_EQ(F->edUnitName->SelStart(), 3);
    EXPECT_EQ(Selected(*F), "Utils.pas");
    EXPECT_TRUE(F->btnOK->Enabled());
    EXPECT_NE(F->lblFullPath->Text().find("SysUtils.pas"), std::string::npos);

    Type(*F, "u");  // replaces the completed rest
    EXPECT_EQ(F->edUnitName->Text(), "SysUtils.pas");
    EXPECT_EQ(Selected(*F), "tils.pas");
}

TEST_F(DialogTest, TextInsideNamesButBeginningNone) {
    auto F = Open();
    Type(*F, "tools");
    EXPECT_EQ(Items(*F), std::vector<std::string>{"MySysTools.pas"});
    // No entry begins with the text, so the first one that contains it is selected and OK can
    // still be used.
    EXPECT_TRUE(F->lbUnits->Selected(0));
    EXPECT_EQ(F->edUnitName->Text(), "tools") << "nothing to complete";
    EXPECT_TRUE(F->btnOK->Enabled());
}

TEST_F(DialogTest, BackspaceAndDeleteDoNotComplete) {
    for (Qt::Key Erase : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // A new dialog for each key, so that the second round does not start from the text the
        // first one left.
        auto F = Open();
        Type(*F, "sys");
        ASSERT_EQ(Selected(*F), "Utils.pas");
        Key(*F, Erase);  // takes the completed rest away
        // The letter case taken over from the entry stays when the completion is erased: sys was
        // typed, Sys remains.
        EXPECT_EQ(F->edUnitName->Text(), "Sys") << Erase;
        EXPECT_EQ(F->lbUnits->ItemIndex(), 1) << "still selects the first beginning with the text";
        Key(*F, Qt::Key_Backspace);
        EXPECT_EQ(F->edUnitName->Text(), "Sy");
        Type(*F, "s");
        EXPECT_EQ(F->edUnitName->Text(), "SysUtils.pas") << "a typed key completes again";
    }
}

TEST_F(DialogTest, ListKeysFromTheEdit) {
    auto F = Open();
    Type(*F, "zzz");
    for (Qt::Key K : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) Key(*F, K);
    EXPECT_EQ(F->edUnitName->Text(), "zzz") << "an empty list: the keys do nothing";
    EXPECT_EQ(Edit(*F)->cursorPosition(), 3) << "and they do not reach the edit";

    Edit(*F)->clear();
    Type(*F, "tools");
    // With its only entry deselected, the list has nowhere to move to, so Down selects that entry
    // again. The edit then holds the whole name, all of it selected, where typing would leave the
    // typed part unselected.
    F->lbUnits->SetSelected(0, false);
    Key(*F, Qt::Key_Down);
    EXPECT_TRUE(F->lbUnits->Selected(0)) << "one entry: selected";
    EXPECT_EQ(F->edUnitName->Text(), "MySysTools.pas");
    EXPECT_EQ(Selected(*F), "MySysTools.pas");

    Edit(*F)->clear();
    Type(*F, "s");  // Classes, MySysTools, SysUtils (selected), Windows
    ASSERT_EQ(F->lbUnits->ItemIndex(), 2);
    // Each index follows from the step before, starting at 2, so the order of the steps matters.
    // All four rows fit on one page, which is why Page Up goes from 2 to 0 and Page Down from 0 to
    // 3.
    struct TStep {
        Qt::Key Key;
        int Index;
    } Steps[] = {{Qt::Key_Down, 3}, {Qt::Key_Up, 2}, {Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 3}, {Qt::Key_Up, 2}};
    for (const TStep& Step : Steps) {
        Key(*F, Step.Key);
        EXPECT_EQ(F->lbUnits->ItemIndex(), Step.Index) << Step.Key;
        // A key without Shift moves the selection and does not add to it.
        EXPECT_EQ(F->lbUnits->SelCount(), 1);
        EXPECT_EQ(F->edUnitName->Text(), F->lbUnits->Items(Step.Index));
        EXPECT_EQ(Selected(*F), F->lbUnits->Items(Step.Index));
        EXPECT_NE(F->lblFullPath->Text().find(F->lbUnits->Items(Step.Index)), std::string::npos);
    }
}

TEST_F(DialogTest, ShiftWithListKeysInTheEditExtendsTheSelection) {
    auto F = Open();
    Type(*F, "s");  // Classes, MySysTools, SysUtils (selected), Windows
    ASSERT_EQ(F->lbUnits->ItemIndex(), 2);
    // The selection runs from an anchor, at first row 2, to the current row. Shift+Up and
    // Shift+Page Up extend it to 0..2, Shift+Down shrinks it to 1..2, and Shift+Page Down crosses
    // the anchor and gives 2..3. The plain Up sets a new anchor at 2, from which the last step
    // selects 2..3 again.
    struct TStep {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Index;
        std::vector<int> Selected;
    } Steps[] = {
        {Qt::Key_Up, Qt::ShiftModifier, 1, {1, 2}},   {Qt::Key_PageUp, Qt::ShiftModifier, 0, {0, 1, 2}},
        {Qt::Key_Down, Qt::ShiftModifier, 1, {1, 2}}, {Qt::Key_PageDown, Qt::ShiftModifier, 3, {2, 3}},
        {Qt::Key_Up, Qt::NoModifier, 2, {2}},         {Qt::Key_Down, Qt::ShiftModifier, 3, {2, 3}},
    };
    for (const TStep& Step : Steps) {
        Key(*F, Step.Key, Step.Modifiers);
        EXPECT_EQ(F->lbUnits->ItemIndex(), Step.Index) << Step.Key;
        EXPECT_EQ(F->lbUnits->SelectedItems(), Step.Selected) << Step.Key;
        EXPECT_EQ(F->edUnitName->Text(), F->lbUnits->Items(Step.Index)) << "the current entry in the edit";
    }
    F->btnOK->Click();
    EXPECT_EQ(std::vector<std::string>(F->ChosenPaths().begin(), F->ChosenPaths().end()),
              (std::vector<std::string>{Lib + "SysUtils.pas", Lib + "Windows.pas"}))
        << "chosen without leaving the edit";
}

TEST_F(DialogTest, DoubleClickEndsWithOK) {
    auto F = Open();
    Type(*F, "s");
    // The first click of a double-click, then the second, as the window system sends them.
    QTest::mouseClick(F->lbUnits->View()->viewport(), Qt::LeftButton, {}, ItemCenter(*F, 0));
    // Typing s had selected SysUtils.pas; clicking row 0 replaces that, so one path is chosen. The
    // modal result is set even though the dialog was not shown with ShowModal.
    QTest::mouseDClick(F->lbUnits->View()->viewport(), Qt::LeftButton, {}, ItemCenter(*F, 0));
    EXPECT_EQ(F->ModalResult(), mrOk);
    EXPECT_EQ(F->ChosenPaths().Count(), 1);
    EXPECT_EQ(F->ChosenPaths()[0], Lib + "Classes.pas");
}

TEST_F(DialogTest, OKGivesTheChosenPathsInListOrder) {
    auto F = Open();
    Type(*F, "s");
    // ShowModal does not return until the dialog ends, so the clicks are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        QWidget* Viewport = F->lbUnits->View()->viewport();
        // The plain click drops the selection left from typing. Without it the Ctrl click on row 2
        // would deselect SysUtils.pas, which is already selected. The rows are clicked as 3, 0, 2
        // to show that the paths come in list order and not in the order of the clicks.
        QTest::mouseClick(Viewport, Qt::LeftButton, {}, ItemCenter(*F, 3));
        QTest::mouseClick(Viewport, Qt::LeftButton, Qt::ControlModifier, ItemCenter(*F, 0));
        QTest::mouseClick(Viewport, Qt::LeftButton, Qt::ControlModifier, ItemCenter(*F, 2));
        QTest::mouseClick(F->btnOK->Widget(), Qt::LeftButton);
    });
    // With the window as its context, the timer is dropped when the dialog is destroyed first.
    QTimer::singleShot(5000, F->Window(), &QDialog::reject);  // should the script fail
    EXPECT_EQ(F->ShowModal(), mrOk);
    EXPECT_EQ(std::vector<std::string>(F->ChosenPaths().begin(), F->ChosenPaths().end()),
              (std::vector<std::string>{Lib + "Classes.pas", Lib + "SysUtils.pas", Lib + "Windows.pas"}));
}

TEST_F(DialogTest, EscapeCancels) {
    auto F = Open();
    Type(*F, "s");
    QTimer::singleShot(0, [&] { QTest::keyClick(Edit(*F), Qt::Key_Escape); });
    // The way out here is mrOk, because a rejected dialog would look just like the expected
    // cancel. If Escape does nothing, the test fails instead of hanging.
    QTimer::singleShot(5000, F->Window(), [&] { F->SetModalResult(mrOk); });
    EXPECT_EQ(F->ShowModal(), mrCancel);
    EXPECT_EQ(F->ChosenPaths().Count(), 0);
}

TEST_F(DialogTest, ThePathLineIsFullWhenFocusedAndShortOtherwise) {
    auto F = Open();
    Type(*F, "sysu");
    const std::string Full = Lib + "SysUtils.pas";
    const std::string Short = F->lblFullPath->Text();
    EXPECT_NE(Short, Full);
    EXPECT_NE(Short.find("..."), std::string::npos);
    // The file name with the slash before it, 13 characters, survives the shortening.
    EXPECT_EQ(Short.substr(Short.size() - 13), "/SysUtils.pas");
    // The search starts at 1 to skip the leading slash and finds the one that ends the first
    // directory: for a root of /tmp/x/ it gives 4, and /tmp is compared.
    EXPECT_EQ(Short.substr(0, Tree.Root().find('/', 1)), Tree.Root().substr(0, Tree.Root().find('/', 1)))
        << "the first directory kept";
    ExpectShownFromTheBeginning(*F->lblFullPath, true);

    F->lblFullPath->SetFocus();
    EXPECT_EQ(F->lblFullPath->Text(), Full);
    // The full path may be wider than the line, so only the caret's place is checked.
    ExpectShownFromTheBeginning(*F->lblFullPath, false);
    F->edUnitName->SetFocus();
    EXPECT_EQ(F->lblFullPath->Text(), Full) << "leaving the line keeps it";

    // The line still holds the full path after losing the focus; the resize is what makes it
    // shorten the text again.
    F->SetWidth(220);
    QCoreApplication::processEvents();  // the window system reports the new size
    const std::string Narrower = F->lblFullPath->Text();
    EXPECT_LT(Narrower.size(), Short.size()) << "shortened again, for the new width";
    EXPECT_EQ(Narrower.substr(Narrower.size() - 13), "/SysUtils.pas");
    // At every width, also where the text would fit the control but not the
    // narrower area the line draws in.
    for (int Width = 200; Width <= 700; Width += 3) {
        F->SetWidth(Width);
        QCoreApplication::processEvents();
        ExpectShownFromTheBeginning(*F->lblFullPath, true);
    }
}

// The class name is the first part of the names of the saved values, so overriding ClassName alone
// gives this dialog a size of its own.
class OtherFinder : public TTestFinder {
public:
    using TTestFinder::TTestFinder;
    std::string ClassName() const override { return "TFrmOther"; }
};

TEST_F(DialogTest, SizesAreSavedPerDialogClass) {
    int DesignedWidth, DesignedHeight;
    {
        // The dialog lives only within these braces, so the registry is read after it is gone.
        auto F = TForm::Create<TTestFinder>(TFinderSetup{});
        DesignedWidth = F->Width();
        DesignedHeight = F->Height();
        F->SetWidth(420);
        F->SetHeight(380);
    }
    TRegistry Reg(KEY_READ);
    // With false the key is not created, so this fails if the dialog has saved nothing.
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(Reg.ReadInteger("TFrmUnitFinder-Width"), 420);
    EXPECT_EQ(Reg.ReadInteger("TFrmUnitFinder-Height"), 380);
    {
        auto F = TForm::Create<TTestFinder>(TFinderSetup{});
        EXPECT_EQ(F->Width(), 420);
        EXPECT_EQ(F->Height(), 380);
        // Made after 420 by 380 was saved for the first class, so a size shared between classes
        // would show here.
        auto Other = TForm::Create<OtherFinder>(TFinderSetup{});
        EXPECT_EQ(Other->Width(), DesignedWidth) << "another class keeps its own size";
        EXPECT_EQ(Other->Height(), DesignedHeight);
        F->SetWidth(100);  // below the minimum
        EXPECT_EQ(F->Width(), 200);
    }
    // The width saved is the one the dialog really had, 200, not the 100 asked for.
    EXPECT_EQ(Reg.ReadInteger("TFrmUnitFinder-Width"), 200);
    {
        TRegistry Writer(KEY_READ | KEY_WRITE);
        ASSERT_TRUE(Writer.OpenKey(SettingsKey, true));
        // One value is too small and the other is missing, which shows that width and height are
        // read independently of each other.
        Writer.WriteInteger("TFrmUnitFinder-Width", 50);
        Writer.DeleteValue("TFrmUnitFinder-Height");
    }
    auto F = TForm::Create<TTestFinder>(TFinderSetup{});
    EXPECT_EQ(F->Width(), 200) << "a saved width below the minimum gives the minimum";
    EXPECT_EQ(F->Height(), DesignedHeight) << "no height saved: the designed one";
}

TEST_F(DialogTest, ASavedSizeOfTheWrongTypeFailsTheDialogAndIsOverwritten) {
    {
        TRegistry Writer(KEY_READ | KEY_WRITE);
        ASSERT_TRUE(Writer.OpenKey(SettingsKey, true));
        Writer.WriteString("TFrmUnitFinder-Width", "wide");
    }
    // The string cannot be read as an integer, so creating the dialog throws. By then both values
    // have been written as integers, so the bad value fails one dialog only and the next Create
    // succeeds.
    EXPECT_THROW(TForm::Create<TTestFinder>(TFinderSetup{}), ERegistryException);
    TRegistry Reg(KEY_READ);
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(Reg.GetDataType("TFrmUnitFinder-Width"), rdInteger);
    EXPECT_EQ(Reg.GetDataType("TFrmUnitFinder-Height"), rdInteger);
    EXPECT_NO_THROW(TForm::Create<TTestFinder>(TFinderSetup{}));
}

TEST_F(DialogTest, TheSizingRuleMovesOnlyTheDraggedEdges) {
    auto F = TForm::Create<TTestFinder>(TFinderSetup{});
    const TRect Small{50, 60, 150, 160};  // 100 by 100, below 200 by 200
    // Both sides grow to 200 whichever edge is dragged. The right or bottom edge moves only when
    // it is being dragged; otherwise the left or top one gives way. Dragging the right edge gives
    // right = 50 + 200 = 250 and top = 160 - 200 = -40.
    struct TCase {
        int Edge;
        TRect Expected;
    } Cases[] = {
        {WMSZ_LEFT, {-50, -40, 150, 160}},      {WMSZ_RIGHT, {50, -40, 250, 160}},
        {WMSZ_TOP, {-50, -40, 150, 160}},       {WMSZ_TOPLEFT, {-50, -40, 150, 160}},
        {WMSZ_TOPRIGHT, {50, -40, 250, 160}},   {WMSZ_BOTTOM, {-50, 60, 150, 260}},
        {WMSZ_BOTTOMLEFT, {-50, 60, 150, 260}}, {WMSZ_BOTTOMRIGHT, {50, 60, 250, 260}},
    };
    for (const TCase& Case : Cases) {
        TRect Rect = Small;
        // The message points at Rect, so WMSizing changes the rectangle in place, and the result
        // is read from Rect itself.
        TWMSizing Message{Case.Edge, &Rect};
        F->WMSizing(Message);
        EXPECT_EQ(Rect, Case.Expected) << "edge " << Case.Edge;
        EXPECT_TRUE(Message.Result);
        TRect Large{0, 0, 300, 250};
        TWMSizing Big{Case.Edge, &Large};
        F->WMSizing(Big);
        EXPECT_EQ(Large, (TRect{0, 0, 300, 250})) << "large enough: unchanged";
    }
}

}  // namespace

namespace {

// A name found in two folders stands out in the list: drawn with a mark in
// the mark colour, its tip naming the file used and the one it shadows.
TEST(ShadowedUnits, AreMarkedInTheListWithTheirCopiesInTheTip) {
    TPrivateRegistry Registry;
    TTempDir Tree;
    const std::string A = Tree.Dir("a"), B = Tree.Dir("b");
    Tree.File("a/SysUtils.pas");
    Tree.File("a/MySysTools.pas");
    Tree.File("b/SYSUTILS.PAS");
    // The order of the folders decides which copy counts as the first: A comes before B.
    TFormPtr<TTestFinder> F = TForm::Create<TTestFinder>(TFinderSetup{.Dirs = {{A, B}}, .Extensions = {{".pas"}}});
    F->WaitForScan();
    F->Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F->Window()));
    F->edUnitName->SetText("sys");
    // Three files but two rows: SysUtils.pas and SYSUTILS.PAS are the same name apart from letter
    // case and share a row.
    ASSERT_EQ(F->lbUnits->Count(), 2);
    TListBoxView* View = F->lbUnits->View();
    const TListSource* Source = View->Source();
    EXPECT_EQ(Source->Mark(0), "");
    // The escape takes exactly four hex digits, so the mark is a multiplication sign followed by
    // the digit 2.
    EXPECT_EQ(Source->Mark(1), "\u00D72") << "SysUtils.pas, found twice";
    EXPECT_EQ(Source->ToolTip(0), "");
    EXPECT_EQ(Source->ToolTip(1), "SysUtils.pas is found 2 times; the first is used, the others are shadowed by it:\n" +
                                      A + "SysUtils.pas\n" + B + "SYSUTILS.PAS");

    // On screen: only the marked row has pixels of the mark colour.
    const auto MarkPixels = [&](int Row) {
        const QImage Shown = View->viewport()->grab().toImage();
        // The mark's colour depends on whether the row is selected, so it is asked for anew at
        // each call, along with a new picture.
        const QColor Mark = TListBoxView::MarkColour(View->IsSelected(Row));
        int Count = 0;
        const QRect Rect = View->RowRect(Row);
        // The bottom and right of a QRect lie inside it, hence <= in both loops.
        for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
            for (int X = Rect.left(); X <= Rect.right(); ++X) Count += Shown.pixelColor(X, Y) == Mark;
        return Count;
    };
    EXPECT_EQ(MarkPixels(0), 0);
    EXPECT_GT(MarkPixels(1), 0) << "selected";
    // Moving to row 0 takes the selection off row 1, so the same mark is now looked for in its
    // other colour.
    F->lbUnits->SetItemIndex(0);
    EXPECT_GT(MarkPixels(1), 0) << "not selected";

    // The pointer resting on the row shows the tip.
    QHelpEvent Help(QEvent::ToolTip, View->RowRect(1).center(),
                    View->viewport()->mapToGlobal(View->RowRect(1).center()));
    // sendEvent delivers the event before it returns, so the tip's text can be read on the next
    // line.
    QApplication::sendEvent(View->viewport(), &Help);
    EXPECT_EQ(QToolTip::text().toStdString(), Source->ToolTip(1));
}

}  // namespace

namespace {

// The IDE's compiler as the finder asks it, over places a test sets.
class TTestCompiler : public TInterfacedObject, public IBorlandIDEServices, public ICompilerServices {
public:
    bool GetUnitSearchPlaces(TUnitSearchPlaces& Result) override {
        // Places are handed out as they stand at the time of the call, so a test can change them
        // while a dialog is open.
        Result = Places;
        return true;
    }
    TUnitSearchPlaces Places;
};

// With the IDE's compiler, a shadowed name's tip names the file the compiler takes where that
// is not the first one found, and a row the compiler takes only in the file's spelling of the
// typed name is marked with that spelling.
TEST(CompilersChoice, TheTipNamesTheCompilersFileAndTheMarkTheSpellingItNeeds) {
    TPrivateRegistry Registry;
    TTempDir Tree;
    const std::string A = Tree.Dir("a"), B = Tree.Dir("b");
    Tree.File("a/SysUtils.pas");
    Tree.File("b/SYSUTILS.PAS");
    Tree.File("a/MixedName.pas");
    Tree.File("a/Notes.inc");
    InterfacePtr<TTestCompiler> Compiler(new TTestCompiler);
    Compiler->Places.CurrentDir = Tree.Dir("build");
    // The reverse of the order the dialog searches in: the finder meets the file in A first, the
    // compiler the one in B. No file is put in the current directory, so it does not affect the
    // choice.
    Compiler->Places.UnitPath = {B, A};
    IBorlandIDEServices* Previous = BorlandIDEServices;
    // The global is a plain pointer; Compiler holds the object for as long as it is in use there.
    BorlandIDEServices = Compiler.get();
    {
        // The inner braces end the dialog while the test compiler is still installed.
        TFormPtr<TTestFinder> F =
            TForm::Create<TTestFinder>(TFinderSetup{.Dirs = {{A, B}}, .Extensions = {{".pas", ".inc"}}});
        F->WaitForScan();
        const TListSource* Source = F->lbUnits->View()->Source();
        struct TCase {
            const char* Typed;
            const char* Mark;
            std::string Tip;
        };
        // A name found twice shows its count even when typed in another letter case. MixedName.pas
        // is marked for mixedname but not for its own spelling. Notes.inc gets no mark, although
        // notes differs from it in letter case too.
        const TCase Cases[] = {
            {"sysutils", "\u00D72",
             "SysUtils.pas is found 2 times; Find Unit opens the first; the compiler takes " + B + "SYSUTILS.PAS:\n" +
                 A + "SysUtils.pas\n" + B + "SYSUTILS.PAS"},
            {"mixedname", "as MixedName", "The compiler takes this file for MixedName, not for mixedname."},
            {"MixedName", "", ""},
            {"notes", "", ""},
        };
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(Case.Typed);
            F->edUnitName->SetText(Case.Typed);
            ASSERT_EQ(F->lbUnits->Count(), 1);
            EXPECT_EQ(Source->Mark(0), Case.Mark);
            EXPECT_EQ(Source->ToolTip(0), Case.Tip);
        }
        // Where the compiler takes the first file, the tip is the system's.
        Compiler->Places.UnitPath = {A, B};
        // The search path was changed with the dialog open. Both searches now meet the file in A
        // first, so the tip goes back to the wording used without a compiler.
        F->edUnitName->SetText("SysUtils");
        EXPECT_EQ(Source->ToolTip(0),
                  "SysUtils.pas is found 2 times; the first is used, the others are shadowed by it:\n" + A +
                      "SysUtils.pas\n" + B + "SYSUTILS.PAS");
    }
    // Put back so that later tests do not reach the test compiler after it is gone.
    BorlandIDEServices = Previous;
}

}  // namespace
