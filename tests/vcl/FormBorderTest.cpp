// The frame's buttons follow the form's border style and border icons.
#include "platform/vcl/Forms.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

struct TBorderCase {
    TFormBorderStyle Style;
    TBorderIcons Icons;
    // Whether each button is expected in the frame.
    bool Close, Minimize, Maximize;
};

TEST(FormBorder, TheFrameButtonsFollowBorderStyleAndIcons) {
    // Two rules decide the outcome. Without biSystemMenu no button appears, whatever else is asked
    // for, and a dialog has at most the close button, even when its icons include the other two.
    const TBorderCase Cases[] = {
        {bsSizeable, biSystemMenu | biMinimize | biMaximize, true, true, true},
        {bsSizeable, biSystemMenu, true, false, false},
        {bsSizeable, biSystemMenu | biMaximize, true, false, true},
        {bsSizeable, biMinimize | biMaximize, false, false, false},  // no system menu, no buttons
        {bsDialog, biSystemMenu | biMinimize | biMaximize, true, false, false},
        {bsDialog, biSystemMenu, true, false, false},
    };
    for (const TBorderCase& Case : Cases) {
        TFormPtr<TForm> Form = TForm::Create<TForm>(nullptr);
        Form->SetBorderIcons(Case.Icons);
        Form->SetBorderStyle(Case.Style);
        // Read after both setters, because the buttons depend on style and icons together.
        const Qt::WindowFlags Flags = Form->Window()->windowFlags();
        SCOPED_TRACE(testing::Message() << "style " << Case.Style << ", icons " << Case.Icons);
        // This hint turns off Qt's default title bar buttons. Without it, a button left out of the
        // flags could still appear.
        EXPECT_TRUE(Flags.testFlag(Qt::CustomizeWindowHint)) << "no buttons the form did not ask for";
        EXPECT_TRUE(Flags.testFlag(Qt::WindowTitleHint));
        EXPECT_EQ(Flags.testFlag(Qt::WindowCloseButtonHint), Case.Close);
        EXPECT_EQ(Flags.testFlag(Qt::WindowMinimizeButtonHint), Case.Minimize);
        EXPECT_EQ(Flags.testFlag(Qt::WindowMaximizeButtonHint), Case.Maximize);
    }
}

// Changing the border of a shown form keeps it shown.
TEST(FormBorder, AShownFormStaysShown) {
    TFormPtr<TForm> Form = TForm::Create<TForm>(nullptr);
    // Qt hides a visible window when its flags change, so the form has to show it again after
    // applying new ones. Without this call the test would not reach that case.
    Form->Window()->show();
    Form->SetBorderIcons(biSystemMenu);
    EXPECT_TRUE(Form->Window()->isVisible());
    EXPECT_FALSE(Form->Window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

}  // namespace
