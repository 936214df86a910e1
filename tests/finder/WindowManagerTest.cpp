// The three search dialogs on a real X server with a window manager, which
// frames each window only after it is shown: every opening finds the outer
// size the last one saved, and the minimum size holds for the outer size.
#include "tests/finder/FinderTestSupport.h"
#include "tests/finder/RealDisplay.h"

#include "finder/uProjectFinder.h"
#include "finder/uUnitAdder.h"
#include "host/model/HostIDE.h"
#include "platform/rtl/Registry.h"
#include "settings/SettingsStore.h"
#include "settings/uFrmSelectDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// On the X server the toolkit talks to the accessibility bus from a thread of
// its own, inside uninstrumented libraries whose hand-overs ThreadSanitizer
// cannot see; it reports them as races. Sizes are no matter of threads: the
// other presets run these tests.
#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool UnderThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool UnderThreadSanitizer = false;
#endif

// The display and the application for the whole run: the application must go
// before its display does.
class TRealDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (UnderThreadSanitizer) return;
        Display = std::make_unique<TRealDisplay>();
        if (!Display->Running()) return;
        setenv("DISPLAY", Display->Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int Argc = 1;
        static char Name[] = "tolvane-tests";
        static char* Argv[] = {Name, nullptr};
        FApplication = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override {
        FApplication.reset();
        Display.reset();
    }

    static inline std::unique_ptr<TRealDisplay> Display;

private:
    std::unique_ptr<QApplication> FApplication;
};

::testing::Environment* const RealDisplayEnvironment = ::testing::AddGlobalTestEnvironment(new TRealDisplayEnvironment);

struct TSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSize&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TSize& Size) { return Out << Size.Width << "x" << Size.Height; }

// The outer size as the window system has it, frame included.
TSize OuterSize(const TForm& Form) {
    const QRect Frame = Form.Window()->windowHandle()->frameGeometry();
    return {Frame.width(), Frame.height()};
}

// Waits until the window manager has framed the window and its size has
// settled, as a person sees it once it has opened.
void WaitUntilFramed(TForm& Form) {
    QDialog* Window = Form.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return OuterSize(Form) != TSize{Window->width(), Window->height()};
        },
        5000))
        << "the window manager gave the window no frame";
    for (TSize Last; OuterSize(Form) != Last;) {
        Last = OuterSize(Form);
        QTest::qWait(100);
    }
    EXPECT_EQ((TSize{Form.Width(), Form.Height()}), OuterSize(Form)) << "the form's outer size";
}

struct TDialogCase {
    const char* Name;
    std::function<TFormPtr<TFrmUnitFinder>()> Create;
    TSize Minimum;
};

void PrintTo(const TDialogCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TDialogCase DialogCases[] = {
    {"TFrmUnitFinder", [] { return TForm::Create<TFrmUnitFinder>(nullptr); }, {200, 200}},
    {"TFrmUnitAdder",
     [] { return TFormPtr<TFrmUnitFinder>(TForm::Create<TFrmUnitAdder>(nullptr).release()); },
     {250, 250}},
    {"TFrmProjectFinder",
     [] { return TFormPtr<TFrmUnitFinder>(TForm::Create<TFrmProjectFinder>(nullptr).release()); },
     {200, 200}},
};

class WindowManagerTest : public ::testing::TestWithParam<TDialogCase> {
protected:
    void SetUp() override {
        if (UnderThreadSanitizer) GTEST_SKIP() << "not under ThreadSanitizer";
        if (!TRealDisplayEnvironment::Display->Running())
            GTEST_SKIP() << "no real display: " << TRealDisplayEnvironment::Display->Failure();
        IDE = std::make_unique<THostIDE>();
    }

    // Opens the dialog as its command does, runs Step once it is framed, then
    // closes it with Cancel; freeing it saves its size.
    void OpenAndClose(const std::function<void(TFrmUnitFinder&)>& Step) {
        TFormPtr<TFrmUnitFinder> Dialog = GetParam().Create();
        QTimer::singleShot(0, Dialog->Window(), [&] {
            WaitUntilFramed(*Dialog);
            Step(*Dialog);
            QTest::mouseClick(Dialog->btnCancel->Widget(), Qt::LeftButton);
        });
        QTimer::singleShot(20000, Dialog->Window(), [&] { Dialog->SetModalResult(mrCancel); });
        EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    }

    static TSize Saved(const char* ClassName) {
        TRegistry Reg(KEY_READ);
        if (!Reg.OpenKey(SettingsKey, false)) return {};
        return {Reg.ReadInteger(WidthValueName(ClassName)), Reg.ReadInteger(HeightValueName(ClassName))};
    }

    TPrivateRegistry Registry;
    std::unique_ptr<THostIDE> IDE;
};

TEST_P(WindowManagerTest, EachOpeningHasTheOuterSizeTheLastOneSaved) {
    std::vector<TSize> Seen;
    for (int I = 0; I < 5; ++I) OpenAndClose([&](TFrmUnitFinder& Dialog) { Seen.push_back(OuterSize(Dialog)); });
    ASSERT_EQ(Seen.size(), 5u);
    for (size_t I = 1; I < Seen.size(); ++I) EXPECT_EQ(Seen[I], Seen[0]) << "opening " << I + 1;
    EXPECT_EQ(Saved(GetParam().Name), Seen[0]) << "the outer size is what is saved";

    // A size the user chose comes back as chosen.
    const TSize Chosen{Seen[0].Width + 57, Seen[0].Height + 31};
    OpenAndClose([&](TFrmUnitFinder& Dialog) {
        Dialog.SetWidth(Chosen.Width);
        Dialog.SetHeight(Chosen.Height);
        QTest::qWait(100);
    });
    EXPECT_EQ(Saved(GetParam().Name), Chosen);
    OpenAndClose([&](TFrmUnitFinder& Dialog) { EXPECT_EQ(OuterSize(Dialog), Chosen); });
}

TEST_P(WindowManagerTest, TheMinimumIsAnOuterSize) {
    {
        TRegistry Writer(KEY_READ | KEY_WRITE);
        ASSERT_TRUE(Writer.OpenKey(SettingsKey, true));
        Writer.WriteInteger(WidthValueName(GetParam().Name), 50);
        Writer.WriteInteger(HeightValueName(GetParam().Name), 60);
    }
    OpenAndClose([&](TFrmUnitFinder& Dialog) {
        EXPECT_EQ(OuterSize(Dialog), GetParam().Minimum) << "a saved size below the minimum";
        Dialog.SetWidth(GetParam().Minimum.Width + 40);
        QTest::qWait(100);
        Dialog.SetWidth(10);
        QTest::qWait(100);
        EXPECT_EQ(OuterSize(Dialog), GetParam().Minimum) << "made narrower than the minimum";
    });
    EXPECT_EQ(Saved(GetParam().Name), GetParam().Minimum);
}

// A fixed dialog border keeps the designed client area, framed or not.
TEST(WindowManager, AFixedDialogKeepsItsClientArea) {
    if (UnderThreadSanitizer) GTEST_SKIP() << "not under ThreadSanitizer";
    if (!TRealDisplayEnvironment::Display->Running())
        GTEST_SKIP() << "no real display: " << TRealDisplayEnvironment::Display->Failure();
    TFormPtr<TFrmSelectDir> Dialog = TForm::Create<TFrmSelectDir>(nullptr);
    QTimer::singleShot(0, Dialog->Window(), [&] {
        WaitUntilFramed(*Dialog);
        EXPECT_EQ((TSize{Dialog->ClientWidth(), Dialog->ClientHeight()}), (TSize{346, 84}));
        Dialog->Window()->resize(200, 60);
        QTest::qWait(100);
        EXPECT_EQ((TSize{Dialog->ClientWidth(), Dialog->ClientHeight()}), (TSize{346, 84})) << "not smaller";
        Dialog->SetModalResult(mrCancel);
    });
    QTimer::singleShot(20000, Dialog->Window(), [&] { Dialog->SetModalResult(mrCancel); });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
}

INSTANTIATE_TEST_SUITE_P(SearchDialogs, WindowManagerTest, ::testing::ValuesIn(DialogCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
