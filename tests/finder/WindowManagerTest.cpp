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
#include "settings/uFrmConfigure.h"
#include "settings/uFrmProjectsPath.h"
#include "settings/uFrmSelectDir.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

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

// Shows Form modally, runs Step once it is framed, then closes it.
void ShowFramed(TForm& Form, const std::function<void()>& Step) {
    QTimer::singleShot(0, Form.Window(), [&] {
        WaitUntilFramed(Form);
        Step();
        Form.SetModalResult(mrCancel);
    });
    QTimer::singleShot(20000, Form.Window(), [&] { Form.SetModalResult(mrCancel); });
    EXPECT_EQ(Form.ShowModal(), mrCancel);
}

QRect OuterRect(const TForm& Form) { return Form.Window()->windowHandle()->frameGeometry(); }

// What the window manager lets the user do with the window, as it tells the
// clients (_NET_WM_ALLOWED_ACTIONS), without the prefix.
std::vector<std::string> AllowedActions(const TForm& Form) {
    auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* Connection = X11->connection();
    auto Reply = [](auto* R) { return std::unique_ptr<std::remove_pointer_t<decltype(R)>, decltype(&free)>(R, &free); };
    const char Name[] = "_NET_WM_ALLOWED_ACTIONS";
    auto Atom =
        Reply(xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 1, sizeof Name - 1, Name), nullptr));
    if (!Atom || Atom->atom == XCB_ATOM_NONE) return {};
    auto Property = Reply(xcb_get_property_reply(
        Connection,
        xcb_get_property(Connection, 0, xcb_window_t(Form.Window()->winId()), Atom->atom, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!Property) return {};
    std::vector<std::string> Actions;
    const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(Property.get()));
    for (int I = 0; I < xcb_get_property_value_length(Property.get()) / int(sizeof(xcb_atom_t)); ++I) {
        auto AtomName = Reply(xcb_get_atom_name_reply(Connection, xcb_get_atom_name(Connection, Atoms[I]), nullptr));
        if (!AtomName) continue;
        std::string Text(xcb_get_atom_name_name(AtomName.get()), xcb_get_atom_name_name_length(AtomName.get()));
        if (Text.starts_with("_NET_WM_ACTION_")) Actions.push_back(Text.substr(15));
    }
    return Actions;
}

bool Allows(const std::vector<std::string>& Actions, const char* Action) {
    return std::find(Actions.begin(), Actions.end(), Action) != Actions.end();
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

// What every test here stands on: a real window manager, a registry of its own and the IDE.
template <class TCase>
class TOnRealDisplay : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        if (const std::string Why = TRealDisplayEnvironment::Unavailable(); !Why.empty()) GTEST_SKIP() << Why;
        IDE = std::make_unique<THostIDE>();
    }

    TPrivateRegistry Registry;
    std::unique_ptr<THostIDE> IDE;
};

class WindowManagerTest : public TOnRealDisplay<TDialogCase> {
protected:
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

// The constraint is an outer size; where the controls need more room (Find
// Project's three buttons side by side), they set the minimum.
TEST_P(WindowManagerTest, TheMinimumIsAnOuterSize) {
    {
        TRegistry Writer(KEY_READ | KEY_WRITE);
        ASSERT_TRUE(Writer.OpenKey(SettingsKey, true));
        Writer.WriteInteger(WidthValueName(GetParam().Name), 50);
        Writer.WriteInteger(HeightValueName(GetParam().Name), 60);
    }
    TSize Minimum;
    OpenAndClose([&](TFrmUnitFinder& Dialog) {
        const QSize Controls = Dialog.Window()->layout()->totalMinimumSize();
        const TSize Frame{OuterSize(Dialog).Width - Dialog.ClientWidth(),
                          OuterSize(Dialog).Height - Dialog.ClientHeight()};
        Minimum = {std::max(GetParam().Minimum.Width, Controls.width() + Frame.Width),
                   std::max(GetParam().Minimum.Height, Controls.height() + Frame.Height)};
        EXPECT_EQ(OuterSize(Dialog), Minimum) << "a saved size below the minimum";
        Dialog.SetWidth(Minimum.Width + 40);
        QTest::qWait(100);
        Dialog.SetWidth(10);
        QTest::qWait(100);
        EXPECT_EQ(OuterSize(Dialog), Minimum) << "made narrower than the minimum";
    });
    EXPECT_EQ(Saved(GetParam().Name), Minimum);
    if (GetParam().Name != std::string("TFrmProjectFinder"))
        EXPECT_EQ(Minimum, GetParam().Minimum) << "the controls fit in the constraint";
}

// A fixed dialog border keeps the designed client area, framed or not.
TEST(WindowManager, AFixedDialogKeepsItsClientArea) {
    if (const std::string Why = TRealDisplayEnvironment::Unavailable(); !Why.empty()) GTEST_SKIP() << Why;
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

// Every dialog of the expert, as its command makes it.
struct TAnyDialogCase {
    const char* Name;
    std::function<TFormPtr<TForm>()> Create;
    bool Fixed;  // a fixed dialog border
    // The controls Tab visits from the one that has the focus at opening;
    // disabled ones are passed over.
    std::vector<std::string> TabOrder;
};

void PrintTo(const TAnyDialogCase& Case, std::ostream* Out) { *Out << Case.Name; }

template <class T>
TFormPtr<TForm> Make() {
    return TFormPtr<TForm>(TForm::Create<T>(nullptr).release());
}

const TAnyDialogCase AllDialogs[] = {
    {"TFrmUnitFinder", Make<TFrmUnitFinder>, false, {"edUnitName", "lbUnits", "btnCancel", "lblFullPath"}},
    {"TFrmUnitAdder", Make<TFrmUnitAdder>, false, {"edUnitName", "lbUnits", "btnCancel", "rbInterface", "lblFullPath"}},
    {"TFrmProjectFinder",
     Make<TFrmProjectFinder>,
     false,
     {"edUnitName", "lbUnits", "btnCancel", "btnPath", "lblFullPath"}},
    {"TFrmProjectsPath", Make<TFrmProjectsPath>, false, {"lbDirs", "btnNew", "btnOK", "btnCancel"}},
    {"TFrmConfigure", Make<TFrmConfigure>, true, {"edExtensions", "btnOK", "btnCancel"}},
    {"TFrmSelectDir", Make<TFrmSelectDir>, true, {"edDirectory", "btnBrowse", "btnOK", "btnCancel"}},
};

class WindowManagerDialogTest : public TOnRealDisplay<TAnyDialogCase> {};

// Where the window's client area was when it was first painted.
class TFirstPlace : public QObject {
public:
    explicit TFirstPlace(TForm& Form) : FForm(Form) { Form.Window()->installEventFilter(this); }
    std::optional<QPoint> Place;

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (!Place && Event->type() == QEvent::Paint) Place = FForm.Window()->windowHandle()->geometry().topLeft();
        return false;
    }

private:
    TForm& FForm;
};

// The frame is centred, not the client area within it: on the first opening,
// where no frame was known before the window was mapped, and on the next,
// whose new form knows the frame from the first and opens in its place
// without a jump.
TEST_P(WindowManagerDialogTest, TheOuterRectangleIsCentred) {
    const QPoint Centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (int Opening = 1; Opening <= 2; ++Opening) {
        TFormPtr<TForm> Dialog = GetParam().Create();
        TFirstPlace FirstPlace(*Dialog);
        ShowFramed(*Dialog, [&] {
            const QRect Outer = OuterRect(*Dialog);
            EXPECT_LE((Outer.center() - Centre).manhattanLength(), 2)
                << "opening " << Opening << ": outer " << Outer.x() << "," << Outer.y() << " " << Outer.width() << "x"
                << Outer.height();
            if (Opening == 2)
                EXPECT_EQ(FirstPlace.Place, Dialog->Window()->windowHandle()->geometry().topLeft())
                    << "the window moved after it opened";
        });
    }
}

// A fixed dialog can be neither resized nor maximized; each can be closed.
TEST_P(WindowManagerDialogTest, TheFrameOffersWhatTheBorderAllows) {
    TFormPtr<TForm> Dialog = GetParam().Create();
    ShowFramed(*Dialog, [&] {
        const std::vector<std::string> Actions = AllowedActions(*Dialog);
        ASSERT_FALSE(Actions.empty()) << "the window manager told no actions";
        EXPECT_TRUE(Allows(Actions, "CLOSE"));
        EXPECT_EQ(Allows(Actions, "RESIZE"), !GetParam().Fixed);
        if (GetParam().Fixed) EXPECT_FALSE(Allows(Actions, "MAXIMIZE_HORZ") || Allows(Actions, "MAXIMIZE_VERT"));
    });
}

// The window manager gives the opened dialog the focus, on its first control,
// and Tab walks the controls in their designed order and comes round again.
TEST_P(WindowManagerDialogTest, FocusStartsOnTheFirstControlAndTabFollowsTheDesign) {
    TFormPtr<TForm> Dialog = GetParam().Create();
    ShowFramed(*Dialog, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog->Window()));
        std::vector<std::string> Seen;
        for (size_t I = 0; I <= GetParam().TabOrder.size(); ++I) {
            QWidget* Focus = QApplication::focusWidget();
            ASSERT_NE(Focus, nullptr) << "no focus after " << I << " tabs";
            Seen.push_back(Focus->objectName().toStdString());
            QTest::keyClick(Focus, Qt::Key_Tab);
        }
        std::vector<std::string> Expected = GetParam().TabOrder;
        Expected.push_back(Expected.front());
        EXPECT_EQ(Seen, Expected);
    });
}

// However small it is made, a dialog keeps room for its controls.
TEST_P(WindowManagerDialogTest, NoSmallerThanItsControlsNeed) {
    TFormPtr<TForm> Dialog = GetParam().Create();
    ShowFramed(*Dialog, [&] {
        QDialog* Window = Dialog->Window();
        // A fixed dialog is laid out by hand, at its designed size.
        const QSize Needed = Window->layout() ? Window->layout()->totalMinimumSize() : Window->size();
        Window->resize(10, 10);
        QTest::qWait(100);
        EXPECT_GE(Window->width(), Needed.width());
        EXPECT_GE(Window->height(), Needed.height());
    });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WindowManagerDialogTest, ::testing::ValuesIn(AllDialogs),
                         [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(SearchDialogs, WindowManagerTest, ::testing::ValuesIn(DialogCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
