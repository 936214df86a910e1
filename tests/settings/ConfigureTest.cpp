// The Configure dialog and command over a registry file of the test's own.
#include "settings/uFrmConfigure.h"

#include "expert/uMain.h"
#include "host/model/HostIDE.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Application.h"
#include "settings/SettingsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// The cast is to a reference, so a form of another type shown through the hook throws
// std::bad_cast instead of being driven as if it were the Configure dialog.
TFrmConfigure& AsConfigure(TObject& Object) { return dynamic_cast<TFrmConfigure&>(Object); }

// The person at the dialog: what it showed, then what they typed and clicked.
struct TDialogScript {
    // The hook stands in for the modal loop and captures this, so the script has to outlive each
    // dialog it answers. One hook exists per Application: a later script replaces an earlier one.
    explicit TDialogScript(std::optional<std::string> Typed) : Typed(std::move(Typed)) {
        Application->OnShowModal = [this](TObject& Object) {
            TFrmConfigure& Form = AsConfigure(Object);
            // Read before the edit is changed, so Shown holds what the dialog opened with and not
            // what the script typed.
            Shown = Form.edExtensions->Text();
            // The constructor parameter has the same name and has been moved from, so this-> is
            // needed to reach the member.
            if (!this->Typed) {
                Form.btnCancel->Click();
                return Form.ModalResult();
            }
            Form.edExtensions->SetText(*this->Typed);
            Form.btnOK->Click();
            return Form.ModalResult();
        };
    }
    // Clearing the hook keeps a later dialog from calling into a destroyed script.
    ~TDialogScript() { Application->OnShowModal = nullptr; }

    std::optional<std::string> Typed;  // none: Cancel
    std::optional<std::string> Shown;  // none: the dialog was not shown
};

TEST(FrmConfigure, IsLaidOutAsDesigned) {
    TFormPtr<TFrmConfigure> Form = TForm::Create<TFrmConfigure>(nullptr);
    EXPECT_EQ(Form->Caption(), "Tolvane Configuration");
    EXPECT_EQ(Form->lblTitle->Caption(), "Search for the following file types:");
    EXPECT_EQ(Form->lblHelp->Caption(), "(Enter extensions seperated by commas e.g. pas,inc,int)");
    EXPECT_EQ(Form->btnOK->Caption(), "OK");
    EXPECT_TRUE(Form->btnOK->Default());
    EXPECT_EQ(Form->btnOK->ModalResult(), mrOk);
    EXPECT_EQ(Form->btnCancel->Caption(), "Cancel");
    EXPECT_TRUE(Form->btnCancel->Cancel());
    EXPECT_EQ(Form->btnCancel->ModalResult(), mrCancel);

    // The window is shown before its geometry is read, because the frame and final position are
    // settled only then.
    Form->Window()->show();
    EXPECT_EQ(Form->ClientWidth(), 340);
    EXPECT_EQ(Form->ClientHeight(), 109);
    EXPECT_EQ(Form->Window()->minimumSize(), Form->Window()->maximumSize());  // no resizing
    const QPoint Centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The distance is the sum of the x and y offsets, so 2 allows one pixel of rounding in each
    // direction.
    EXPECT_LE((Form->Window()->frameGeometry().center() - Centre).manhattanLength(), 2);
}

TEST(FrmConfigure, EditExtensionsGivesTheTextOnlyOnOK) {
    {
        // Each script lives in its own block, so the first hook is gone before the second is
        // installed.
        TDialogScript Person("pas,dfm");
        std::string Text = "pas,inc,int";
        EXPECT_TRUE(TFrmConfigure::EditExtensions(Text));
        EXPECT_EQ(Person.Shown, "pas,inc,int");
        EXPECT_EQ(Text, "pas,dfm");
    }
    {
        TDialogScript Person(std::nullopt);
        std::string Text = "pas,inc,int";
        EXPECT_FALSE(TFrmConfigure::EditExtensions(Text));
        // The text is both input and output; after Cancel the caller's string must be exactly what
        // it passed in.
        EXPECT_EQ(Text, "pas,inc,int");
    }
}

// Set before the IDE and the expert are made, so that nothing reads another file.
struct TRegistryFile {
    explicit TRegistryFile(std::string Name) : Name(std::move(Name)) {
        // The parameter was moved from on the line above, so the path must come from the member.
        setenv("TOLVANE_IDE_REGISTRY", this->Name.c_str(), 1);
    }
    std::string Name;
};

// No script is installed here, so the hook is empty and the dialog runs its real modal loop, which
// the keys need.
TEST(FrmConfigure, EnterConfirmsAndEscapeCancelsInTheModalLoop) {
    struct Case {
        const char* Name;
        Qt::Key Key;
        bool Confirmed;
        const char* After;
    };
    const Case Cases[] = {
        {"enter clicks OK", Qt::Key_Return, true, "pasx"},
        {"escape clicks Cancel", Qt::Key_Escape, false, "pas"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Text = "pas";
        // Queued before EditExtensions blocks, the callback fires once the modal loop handles
        // events. Its reference captures hold because that loop ends within the same pass.
        QTimer::singleShot(0, [&] {
            QWidget* Edit = QApplication::activeModalWidget()->findChild<QLineEdit*>("edExtensions");
            // End drops any selection and puts the cursor last, so the x is appended: pas becomes
            // pasx. Escape is sent after the same typing, yet Text must stay pas.
            QTest::keyClick(Edit, Qt::Key_End);
            QTest::keyClicks(Edit, "x");
            QTest::keyClick(Edit, C.Key);
        });
        EXPECT_EQ(TFrmConfigure::EditExtensions(Text), C.Confirmed);
        EXPECT_EQ(Text, C.After);
    }
}

class Configure : public ::testing::Test {
protected:
    // A gtest ASSERT can only be used in a function returning void, so values are written through
    // a callback. A failed assertion leaves Store before Write runs.
    static void Store(const std::function<void(TRegistry&)>& Write) {
        TRegistry Reg(KEY_ALL_ACCESS);
        ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
        Write(Reg);
    }
    // A missing key and a missing value both give nullopt, while a stored empty string comes back
    // as an empty string. Opening with false keeps the check itself from creating the key.
    static std::optional<std::string> Stored() {
        TRegistry Reg(KEY_READ);
        if (!Reg.OpenKey(SettingsKey, false) || !Reg.ValueExists(FindExtensionsValue)) return std::nullopt;
        return Reg.ReadString(FindExtensionsValue);
    }
    void Execute() { Expert->ConfigureExecute(nullptr); }

    // Members are built in this order and destroyed in reverse: the directory has to exist before
    // the path is formed, the environment variable has to be set before the IDE and the expert,
    // and the directory goes last.
    TTempDir Dir;
    const TRegistryFile Registry{Dir / "registry.reg"};
    const std::string& RegistryFile = Registry.Name;
    THostIDE IDE;
    InterfacePtr<TExpert> Expert{new TExpert};
};

TEST_F(Configure, ShowsTheStoredExtensionsWithoutDotsAndStoresWhatIsTyped) {
    struct Case {
        const char* Name;
        std::optional<std::string> Before;  // none: nothing stored
        std::string Shown;
        std::string Typed;
        std::string After;
    };
    // The stored strings follow one rule: a dot goes before the text and after each comma, with
    // nothing trimmed. So "pas, inc" becomes ".pas,. inc", and an empty edit becomes ".".
    const Case Cases[] = {
        {"nothing stored, confirmed unchanged", std::nullopt, "pas,inc,int", "pas,inc,int", ".pas,.inc,.int"},
        {"an empty value is the default", "", "pas,inc,int", "pas,inc,int", ".pas,.inc,.int"},
        {"a stored list shows without its dots", ".pas,.inc,.int,.dpr", "pas,inc,int,dpr", "pas,dfm", ".pas,.dfm"},
        {"an empty edit stores a single dot", ".pas", "pas", "", "."},
        {"a single dot shows as an empty edit", ".", "", "pas", ".pas"},
        {"blanks stay", std::nullopt, "pas,inc,int", "pas, inc", ".pas,. inc"},
        {"typed dots stay", std::nullopt, "pas,inc,int", ".pas", "..pas"},
        {"a trailing comma leaves a bare dot", std::nullopt, "pas,inc,int", "pas,inc,", ".pas,.inc,."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case starts without a file; for the first there is none to remove, and the result
        // is ignored. The same expert serves all cases, so it has to read the registry again on
        // each Execute.
        std::remove(RegistryFile.c_str());
        // An empty Before is still written, which keeps the empty value apart from the case with
        // no value.
        if (C.Before) Store([&](TRegistry& Reg) { Reg.WriteString(FindExtensionsValue, *C.Before); });
        TDialogScript Person(C.Typed);

        Execute();

        EXPECT_EQ(Person.Shown, C.Shown);
        EXPECT_EQ(Stored(), C.After);
    }
}

TEST_F(Configure, CancelLeavesTheValueUntouched) {
    {
        TDialogScript Person(std::nullopt);
        Execute();
        EXPECT_EQ(Person.Shown, "pas,inc,int");
        EXPECT_FALSE(FileExists(RegistryFile));  // the key is not created either
    }
    // Now a value exists, so Cancel is also checked against a list that differs from the defaults.
    Store([](TRegistry& Reg) { Reg.WriteString(FindExtensionsValue, ".pas,.dpr"); });
    TDialogScript Person(std::nullopt);
    Execute();
    EXPECT_EQ(Stored(), ".pas,.dpr");
}

// The file is never overwritten: OK says why, once, and the extensions stay as the file has them.
TEST_F(Configure, OnAFileThatDoesNotParseTheDefaultsShowAndOKSaysWhy) {
    const std::string Unparsable = "[HKEY_CURRENT_USER\\Software\\Orbisk\\Vintrel]\n\"FindExtensions\"=\".pp\"\n";
    WriteTextFile(RegistryFile, Unparsable);
    TDialogScript Person("pas,dpr");
    // A try block is used because the message is compared as well as the type; ADD_FAILURE catches
    // the case where nothing is thrown.
    try {
        Execute();
        ADD_FAILURE() << "nothing said";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message(), RegistryFile + "(1): the first line must be REGEDIT4");
    }
    // The dialog was shown with the defaults, so reading the bad file did not throw; the exception
    // belongs to OK.
    EXPECT_EQ(Person.Shown, "pas,inc,int");
    EXPECT_EQ(ReadTextFile(RegistryFile), Unparsable);
}

TEST_F(Configure, AStoredIntegerFailsBeforeTheDialogShows) {
    // The value exists but is not a string, so reading it as the extension list must throw rather
    // than fall back to the defaults.
    Store([](TRegistry& Reg) { Reg.WriteInteger(FindExtensionsValue, 7); });
    TDialogScript Person("pas");
    EXPECT_THROW(Execute(), ERegistryException);
    // Shown is still empty, which proves that the hook never ran.
    EXPECT_FALSE(Person.Shown);
}

}  // namespace
