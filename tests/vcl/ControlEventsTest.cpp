// A control's handler that fails while the window system delivers its event is
// shown as the application shows exceptions, and the dialog goes on.
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ControlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // Takes the place of the message box, so a failing handler leaves its text in Shown and
        // the test does not wait for a user.
        Application->OnException = [this](const std::exception& E) { Shown.push_back(E.what()); };
    }
    // The hook holds a pointer to this fixture, which is destroyed after each test.
    void TearDown() override { Application->OnException = nullptr; }

    TFormPtr<TForm> Form = TForm::Create<TForm>(nullptr);
    std::vector<std::string> Shown;
};

TEST_F(ControlEvents, AFailingClickIsShownAndTheNextClickRunsAgain) {
    auto* Widget = new QPushButton("Go", Form->Window());
    auto* Button = new TButton(Form.get(), Widget);
    int Clicks = 0;
    Button->OnClick = [&](TObject*) {
        ++Clicks;
        throw Exception("the handler failed");
    };
    // click() runs the handler before it returns, so the exception has been caught and recorded by
    // then. The second click shows that the button still works after a failure.
    Widget->click();
    Widget->click();
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Shown, (std::vector<std::string>{"the handler failed", "the handler failed"}));
}

TEST_F(ControlEvents, AnAbortInAHandlerIsSilent) {
    auto* Widget = new QLineEdit(Form->Window());
    auto* Edit = new TEdit(Form.get(), Widget);
    Edit->OnChange = [](TObject*) { Abort(); };
    // Setting the text fires OnChange, whose abort ends only the handler: nothing is shown and the
    // new text stays.
    Widget->setText("typed");
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Edit->Text(), "typed");
}

}  // namespace
