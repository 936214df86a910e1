// The editor window on a real X server with a window manager and a German
// keyboard layout: keys come as the X server delivers them, through the
// toolkit's own translation; an Alt letter types nothing, AltGr types its
// character, and the search bar takes the focus and gives it back
// without changing the window's size.
#include "WindowFixture.h"

#include "host/ui/SearchBar.h"
#include "tests/finder/RealDisplay.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// A layout with AltGr letters, as on many users' keyboards; set before the toolkit reads the keymap.
class TGermanDisplayEnvironment : public TRealDisplayEnvironment {
public:
    static inline bool German = false;

protected:
    void BeforeApplication() override { German = std::system("setxkbmap de") == 0; }
};

::testing::Environment* const RealDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGermanDisplayEnvironment);

constexpr uint16_t Ctrl = XCB_MOD_MASK_CONTROL;
constexpr uint16_t Alt = XCB_MOD_MASK_1;
constexpr xcb_keysym_t Return = 0xff0d, Escape = 0xff1b;

class RealDisplayTest : public WindowTest {
protected:
    void SetUp() override {
        if (const std::string Why = TRealDisplayEnvironment::Unavailable(); !Why.empty()) GTEST_SKIP() << Why;
        WindowTest::SetUp();
    }

    // A key pressed and released on the X server's keyboard, with the
    // modifiers held: sent to the window as the server sends events, so the
    // toolkit translates it into key, modifiers and text as it does a typed one.
    void Press(xcb_keysym_t Symbol, uint16_t Modifiers = 0) {
        auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = X11->connection();
        xcb_keycode_t code = KeyCode(connection, Symbol);
        ASSERT_NE(code, 0) << "no key for " << Symbol;
        auto window = xcb_window_t(FWindow->winId());
        for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            event.event = window;
            event.state = Modifiers;
            event.same_screen = 1;
            xcb_send_event(connection, 0, window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection);
    }

    void Type(const char* Text) {
        for (const char* c = Text; *c; ++c) Press(xcb_keysym_t(uchar(*c)));
    }

    static xcb_keycode_t KeyCode(xcb_connection_t* Connection, xcb_keysym_t Symbol) {
        const xcb_setup_t* setup = xcb_get_setup(Connection);
        int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> mapping(
            xcb_get_keyboard_mapping_reply(
                Connection, xcb_get_keyboard_mapping(Connection, setup->min_keycode, uint8_t(count)), nullptr),
            &free);
        if (!mapping) return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int i = 0; i < count; ++i)
            if (symbols[i * mapping->keysyms_per_keycode] == Symbol) return xcb_keycode_t(setup->min_keycode + i);
        return 0;
    }

    // The outer size, once the window manager's frame has settled.
    QSize SettledFrame() {
        QSize last;
        for (int i = 0; i < 50 && FWindow->frameGeometry().size() != last; ++i) {
            last = FWindow->frameGeometry().size();
            QTest::qWait(100);
        }
        return last;
    }
};

TEST_F(RealDisplayTest, AltLettersThatNoMenuTakesTypeNothingAndMenuLettersOpenTheirMenus) {
    EditorTab* tab = Open(Write("Unit1.pas", "unit Unit1;\n"));
    ASSERT_NE(tab, nullptr);
    tab->SetCursor(1, 1);
    Press('g', Alt);
    Press('k', Alt);
    Press('1', Alt);
    // A plain letter after them shows that they have all come.
    Press('x');
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->Editor()->Text().find('x') != std::string::npos; }, 5000));
    EXPECT_EQ(tab->Editor()->Text(), "xunit Unit1;\r\n");

    QMenu* search = FWindow->Menus()->MenuOf(Item("SearchMenu"));
    ASSERT_NE(search, nullptr);
    Press('s', Alt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return search->isVisible(); }, 5000));
    Press(Escape);
    Press(Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !search->isVisible(); }, 5000));
    EXPECT_EQ(tab->Editor()->Text(), "xunit Unit1;\r\n");
}

TEST_F(RealDisplayTest, AltGrOnAnInternationalLayoutStillTypes) {
    if (!TGermanDisplayEnvironment::German) GTEST_SKIP() << "setxkbmap could not set a German layout";
    EditorTab* tab = Open(Write("Unit1.pas", "unit Unit1;\n"));
    ASSERT_NE(tab, nullptr);
    tab->SetCursor(1, 1);
    // AltGr is the third level, Mod5, with no Alt: AltGr+Q is @ there.
    Press('q', XCB_MOD_MASK_5);
    Press('x');
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->Editor()->Text().find('x') != std::string::npos; }, 5000));
    EXPECT_EQ(tab->Editor()->Text(), "@xunit Unit1;\r\n");
}

TEST_F(RealDisplayTest, SearchBarTakesTheFocusAndGivesItBackAndTheWindowKeepsItsSize) {
    EditorTab* tab = Open(Write("Unit1.pas", "unit Unit1;\n\nvar\n  Total: Integer;\n"));
    ASSERT_NE(tab, nullptr);
    FWindow->Idle();
    const QSize frame = SettledFrame();
    SearchBar* bar = FWindow->Search();

    Press('f', Ctrl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == bar->FindEdit(); }, 5000));
    Type("total");
    Press(Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->textCursor().hasSelection(); }, 5000));
    EXPECT_EQ(tab->textCursor().selectedText(), "Total");
    EXPECT_EQ(QApplication::focusWidget(), bar->FindEdit()) << "Enter again finds the next";
    EXPECT_EQ(QApplication::activeWindow(), FWindow.get());
    EXPECT_EQ(bar->height(), bar->sizeHint().height());
    EXPECT_EQ(SettledFrame(), frame);

    Press(Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tab; }, 5000));
    EXPECT_FALSE(bar->isVisible());

    Press('g', Ctrl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == bar->LineEdit(); }, 5000));
    Type("3");
    Press(Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tab; }, 5000));
    EXPECT_EQ(tab->CursorLine(), 3);
    EXPECT_EQ(SettledFrame(), frame);
    EXPECT_EQ(tab->Editor()->Text(), "unit Unit1;\r\n\r\nvar\r\n  Total: Integer;\r\n");
}

}  // namespace
