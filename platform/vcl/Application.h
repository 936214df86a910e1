#pragma once
// The application and screen objects: message boxes, pending messages,
// exception display, the main form, the cursor.
//
// Application and Screen are single objects of libplatform.so, created when
// the library is loaded and freed when it is unloaded. Whatever an expert
// module puts into them must be gone before that module is unloaded.
//
// User answers (message boxes, file dialogs, modal forms) go through hooks that
// the host or a test sets, so a script can answer instead of a person.

#include "platform/vcl/Component.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

// Message-box buttons, icons and answers, numbered as the platform numbers them.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer a message box gives when nobody is asked: its default button.
PLATFORM_API int DefaultMessageBoxAnswer(int Flags);

class PLATFORM_API TApplication : public TComponent {
public:
    explicit TApplication(TComponent* Owner);
    std::string ClassName() const override { return "TApplication"; }

    // The IDE's main window object (a plain component in a headless host).
    TComponent* MainForm() const { return FMainForm; }
    void SetMainForm(TComponent* Form);
    const std::string& Title() const { return FTitle; }

    // Asks OnMessageBox; without it a QMessageBox when a QApplication exists;
    // otherwise answers the default button. Returns IDOK, IDCANCEL, IDYES, IDNO.
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);
    // Runs the pending events of the main thread.
    void ProcessMessages();
    // Shows the exception's message (OnException when set); EAbort is silent.
    void ShowException(const std::exception& E);
    // Shows the exception being handled; call inside a catch block.
    void HandleException();

    // The save or open file dialog: asks OnPromptForFileName, else a QFileDialog
    // when a QApplication exists; false when cancelled or nobody can answer.
    bool PromptForFileName(std::string& FileName, const std::string& Title, bool Save);
    // The file types that dialog offers, as "Units (*.pas);;All files (*)"; empty for all files.
    std::string FileFilter;
    // What a form's ShowModal asks before running a modal loop of its own: the
    // modal result from OnShowModal, or none when that hook is not set.
    std::optional<int> ShowModalHook(TObject& Form);

    std::function<int(const std::string& Text, const std::string& Caption, int Flags)> OnMessageBox;
    std::function<bool(std::string& FileName, const std::string& Title, bool Save)> OnPromptForFileName;
    std::function<int(TObject& Form)> OnShowModal;
    std::function<void(const std::exception& E)> OnException;

protected:
    void Notification(TComponent* Component, TOperation Operation) override;

private:
    TComponent* FMainForm = nullptr;
    std::string FTitle = "Tolvane IDE";
};

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

class PLATFORM_API TScreen : public TComponent {
public:
    explicit TScreen(TComponent* Owner);
    std::string ClassName() const override { return "TScreen"; }

    // crHourGlass shows the toolkit's wait cursor over the whole application;
    // crDefault takes it away again.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // The form the user works in; set by the forms as they are shown and hidden.
    TComponent* ActiveForm() const { return FActiveForm; }
    void SetActiveForm(TComponent* Form);

protected:
    void Notification(TComponent* Component, TOperation Operation) override;

private:
    TCursor FCursor = crDefault;
    TComponent* FActiveForm = nullptr;
};

PLATFORM_API extern TApplication* Application;
PLATFORM_API extern TScreen* Screen;
