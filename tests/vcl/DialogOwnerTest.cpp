// Message boxes and file dialogs belong to the window the user is in, so they open over it.
#include "platform/vcl/Application.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DialogOwner, BoxesAndFileDialogsOpenOverTheMainWindow) {
    QMainWindow Main;
    Main.resize(900, 600);
    Main.show();
    for (bool FileDialog : {false, true}) {
        SCOPED_TRACE(FileDialog ? "file dialog" : "message box");
        // Reset for each kind of dialog, so that a dialog the timer never saw cannot pass with the
        // values of the one before.
        QWidget* Parent = nullptr;
        QSize Size;
        // The calls below block until their dialog closes, so the timer is set first and fires
        // inside the dialog's own event loop.
        QTimer::singleShot(50, [&] {
            QWidget* Modal = QApplication::activeModalWidget();
            ASSERT_NE(Modal, nullptr);
            // Parent and size are read before reject, because the dialog may not outlive the call
            // that opened it.
            Parent = Modal->parentWidget();
            Size = Modal->size();
            qobject_cast<QDialog*>(Modal)->reject();
        });
        if (FileDialog) {
            std::string Name = "/tmp/x.pas";
            EXPECT_FALSE(Application->PromptForFileName(Name, "Save As", true));
            EXPECT_GE(Size.width(), 820) << "wide enough for the detail view's columns";
        } else {
            Application->MessageBox("Text", "Caption", MB_OK);
        }
        EXPECT_EQ(Parent, &Main);
    }
}
