#pragma once
// The IDE as a person meets it: the host model with the Tolvane module loaded
// and the real main window over it, shown offscreen, over files in a
// temporary folder. Message boxes are answered by the test.

#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "host/ui/EditorTab.h"
#include "host/ui/MainWindow.h"
#include "host/ui/MenuBridge.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "tests/support/LoadedExpert.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct TAskedBox {
    std::string Text;
    std::string Caption;
    int Flags = 0;
};

// The fixture's registry is each test's own: what one test leaves (closed files, options) no other sees.
class WindowTest : public TLoadedExpert {
protected:
    void SetUp() override {
        FWindow = std::make_unique<MainWindow>(IDE);
        TLoadedExpert::SetUp();
        if (HasFatalFailure()) return;
        // Large enough for every pane whatever the offscreen screen's size.
        FWindow->resize(1100, 720);
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        // Keys go to the active window only, as they do for a person.
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
        // Nobody is there to answer: a box nobody scripted fails the test.
        Application->OnMessageBox = [this](const std::string& Text, const std::string& Caption, int Flags) {
            FAsked.push_back({Text, Caption, Flags});
            if (FAnswers.empty()) {
                ADD_FAILURE() << "unexpected message box: " << Text;
                return DefaultMessageBoxAnswer(Flags);
            }
            int answer = FAnswers.front();
            FAnswers.erase(FAnswers.begin());
            return answer;
        };
    }

    void TearDown() override {
        Application->OnMessageBox = nullptr;
        Application->OnPromptForFileName = nullptr;
        FWindow.reset();
    }

    std::string Path(const std::string& Name) const { return FDir / Name; }

    std::string Write(const std::string& Name, const std::string& Content) {
        std::string path = Path(Name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Content.data(), qint64(Content.size()));
        return path;
    }

    static std::string Read(const std::string& FileName) {
        QFile file(QString::fromStdString(FileName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FileName;
        return file.readAll().toStdString();
    }

    EditorTab* Open(const std::string& FileName) {
        EXPECT_TRUE(FWindow->OpenFileAt(QString::fromStdString(FileName))) << FileName;
        EditorTab* tab = FWindow->CurrentTab();
        EXPECT_NE(tab, nullptr);
        if (tab) tab->setFocus();
        return tab;
    }

    TMenuItem* Item(const char* Name) { return IDE.GetMainMenu()->FindItemByName(Name); }

    TTempDir FDir;
    std::unique_ptr<MainWindow> FWindow;
    std::vector<int> FAnswers;
    std::vector<TAskedBox> FAsked;
};
