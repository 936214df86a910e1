// The application object: message boxes, exception display, the main form, the user's hooks, the cursor,
// and the event loop running the runtime's synchronized calls.
#include "platform/vcl/Application.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {
// Each test leaves the global application object as it found it.
class ApplicationTest : public ::testing::Test {
protected:
    // The hooks capture a test's local variables by reference, so one left set would refer to
    // variables that are gone. This also runs after a failed ASSERT.
    void TearDown() override {
        Application->OnMessageBox = nullptr;
        Application->OnException = nullptr;
        Application->OnShowModal = nullptr;
        Application->OnPromptForFileName = nullptr;
    }
};

TEST_F(ApplicationTest, ExistsFromLoad) {
    ASSERT_NE(Application, nullptr);
    ASSERT_NE(Screen, nullptr);
}

TEST_F(ApplicationTest, MessageBoxAsksTheHookOrAnswersTheDefaultButton) {
    // Without a Qt application no real box can open, so the answers below must come from the flags
    // alone.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // The default button decides: MB_YESNOCANCEL offers Yes, No and Cancel, so MB_DEFBUTTON2 gives
    // IDNO and MB_DEFBUTTON3 gives IDCANCEL. With no MB_DEFBUTTON flag it is the first button.
    const std::pair<int, int> cases[] = {
        {MB_OK | MB_ICONINFORMATION, IDOK},      {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},  {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    for (auto [flags, answer] : cases) EXPECT_EQ(Application->MessageBox("Text", "Caption", flags), answer) << flags;

    std::string seen;
    Application->OnMessageBox = [&](const std::string& Text, const std::string& Caption, int Flags) {
        seen = Caption + ":" + Text + ":" + std::to_string(Flags);
        return IDNO;
    };
    EXPECT_EQ(Application->MessageBox("Sure?", "Add Unit", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The flags reach the hook unchanged: MB_YESNO is 4 and MB_ICONQUESTION is 32, together 36.
    EXPECT_EQ(seen, "Add Unit:Sure?:36");
}

TEST_F(ApplicationTest, ShowExceptionIsSilentForAbort) {
    std::vector<std::string> shown;
    Application->OnMessageBox = [&](const std::string& Text, const std::string&, int Flags) {
        EXPECT_EQ(Flags, MB_OK | MB_ICONERROR);
        shown.push_back(Text);
        return IDOK;
    };
    Application->ShowException(EAbort());
    Application->ShowException(Exception("Boom"));
    Application->ShowException(Exception("Done."));  // no period after punctuation
    try {
        Assert(false, "uMain");
    } catch (...) {
        // HandleException takes no argument, so it has to be called while the exception is being
        // handled, inside the catch block.
        Application->HandleException();
    }
    try {
        Abort();
    } catch (...) {
        Application->HandleException();
    }
    // Five exceptions give three boxes: neither EAbort, passed directly or thrown by Abort, adds
    // an entry. "Boom" gains a period, while "Done." stays as it is.
    EXPECT_EQ(shown, (std::vector<std::string>{"Boom.", "Done.", "Assertion failure (uMain)"}));

    std::string raw;
    // The exception hook gets the exception itself, so its text is "Boom", without the period
    // added for a box.
    Application->OnException = [&](const std::exception& E) { raw = E.what(); };
    Application->ShowException(Exception("Boom"));
    EXPECT_EQ(raw, "Boom");
}

TEST_F(ApplicationTest, MainFormIsForgottenWhenFreed) {
    auto* form = new TComponent(nullptr);
    Application->SetMainForm(form);
    EXPECT_EQ(Application->MainForm(), form);
    // The form is freed without telling Application first; MainForm must then answer null and not
    // a pointer to freed memory.
    delete form;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, HooksReplaceTheUser) {
    TObject form;
    // With no hook the result is empty, which a caller can tell from every modal result.
    EXPECT_FALSE(Application->ShowModalHook(form).has_value());
    // Answering 1 only for the same address proves that the hook gets the caller's form and not a
    // copy.
    Application->OnShowModal = [&](TObject& Form) { return &Form == &form ? 1 : 2; };
    EXPECT_EQ(Application->ShowModalHook(form), 1);

    std::string name = "/tmp/old.pas";
    EXPECT_FALSE(Application->PromptForFileName(name, "Save As", true));  // nobody to ask
    // The hook writes its choice through the FileName reference, and its return value says whether
    // a name was chosen. Save is true here, so name becomes "/tmp/new.pas".
    Application->OnPromptForFileName = [](std::string& FileName, const std::string&, bool Save) {
        FileName = Save ? "/tmp/new.pas" : "";
        return Save;
    };
    EXPECT_TRUE(Application->PromptForFileName(name, "Save As", true));
    EXPECT_EQ(name, "/tmp/new.pas");
}

TEST_F(ApplicationTest, HourGlassIsTheOverrideCursor) {
    int argc = 1;
    char name[] = "vcl_tests";
    char* argv[] = {name, nullptr};
    // Override cursors need a QApplication. It is local, so it is gone when the test ends, and the
    // message box test can still require that there is none.
    QApplication app(argc, argv);
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}
TEST(ApplicationEventLoop, RunsTheRuntimesSynchronizedCalls) {
    int Argc = 1;
    char Name[] = "vcl_tests";
    char* Argv[] = {Name, nullptr};
    QCoreApplication App(Argc, Argv);
    std::thread::id RanOn;
    // A plain bool is enough: the synchronized call is expected on this thread, where the timer
    // reads it too.
    bool Done = false;
    // A plain std::thread: Synchronize serves any worker, not only TThread's.
    std::thread Worker([&] {
        TThread::Synchronize([&] {
            RanOn = std::this_thread::get_id();
            Done = true;
        });
    });
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (Done) Loop.quit();
    });
    Poll.start(1);
    // Ends the loop after 10 seconds if the call never runs, so that the test fails and does not
    // hang.
    QTimer::singleShot(10000, &Loop, &QEventLoop::quit);
    Loop.exec();
    EXPECT_TRUE(Done);
    CheckSynchronize();  // so that a failure does not leave the worker waiting
    // The join comes before the locals go out of scope, since the worker's lambdas refer to them.
    Worker.join();
    EXPECT_EQ(RanOn, std::this_thread::get_id());
}

}  // namespace
