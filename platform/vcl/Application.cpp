/*
 * Provides the shared Application and Screen objects and decides who answers a message box, a file
 * prompt or an exception. For these a hook is asked first, then a Qt dialog if a QApplication
 * exists, and last a fallback that needs no person. Synchronized calls run on the main thread
 * through a notifier installed when Qt starts, or through ProcessMessages. Both objects hold plain
 * pointers to forms, which free notifications clear when a form is destroyed.
 */
#include "platform/vcl/Application.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <memory>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// Application and Screen exist from the moment libplatform.so is loaded.
struct TGlobalObjects {
    // Created without an owner, so that these pointers alone free the two objects.
    std::unique_ptr<TApplication> FApplication = std::make_unique<TApplication>(nullptr);
    std::unique_ptr<TScreen> FScreen = std::make_unique<TScreen>(nullptr);
    TGlobalObjects() {
        Application = FApplication.get();
        Screen = FScreen.get();
    }
    // Each global is cleared before its object is freed, so code run by the destructors, such as a
    // form testing Screen, finds null instead of a half-destroyed object.
    ~TGlobalObjects() {
        Screen = nullptr;
        FScreen.reset();
        Application = nullptr;
        FApplication.reset();
    }
};
TGlobalObjects GlobalObjects;

// The runtime's synchronized calls wake the event loop through their descriptor. Runs on the main
// thread when a QCoreApplication is constructed, or at once when one already exists as
// libplatform.so is loaded; the notifier lives with the application.
void WatchSynchronizeWakes() {
    QCoreApplication* App = QCoreApplication::instance();
    const int Fd = App ? SynchronizeWakeFd() : -1;
    if (Fd < 0) return;
    // App is the parent and deletes the notifier, so no pointer to it is kept.
    auto* Notifier = new QSocketNotifier(Fd, QSocketNotifier::Read, App);
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [Fd] {
        uint64_t Count = 0;
        // Reading takes the pending wake off the descriptor; left unread, it would stay readable
        // and the notifier would fire again and again. It comes before CheckSynchronize so that a
        // wake arriving while the calls run is not swallowed.
        ssize_t Ignored = read(Fd, &Count, sizeof Count);
        (void)Ignored;
        CheckSynchronize();
    });
}

// False both without an application and with one that is not a QApplication, since qobject_cast of
// null gives null.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// The window a box or a file dialog belongs to: the modal dialog the user is in, else the
// active window, else the main window. With an owner it opens over it, not at the screen's corner.
QWidget* DialogOwner() {
    if (QWidget* Modal = QApplication::activeModalWidget()) return Modal;
    if (QWidget* Active = QApplication::activeWindow()) return Active;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->isVisible() && qobject_cast<QMainWindow*>(Window)) return Window;
    return nullptr;
}

int ShowQMessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    QMessageBox box(DialogOwner());
    box.setWindowTitle(Q(Caption));
    box.setText(Q(Text));
    // The icon is a number in the second hex digit, not a set of bits: MB_ICONWARNING (0x30)
    // contains the bits of both MB_ICONERROR and MB_ICONQUESTION, so the whole digit is compared.
    switch (Flags & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // Pairs each Qt button with the answer returned for it, in the order that the default-button
    // number counts. DefaultMessageBoxAnswer repeats this order, and the two must stay in step.
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
    switch (Flags & 0xF) {
        case MB_OKCANCEL:
            buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        default:
            buttons = {{QMessageBox::Ok, IDOK}};
            break;
    }
    for (const auto& [button, answer] : buttons) box.addButton(button);
    // The third hex digit is the default button's index, capped at the last button. MB_YESNO |
    // MB_DEFBUTTON2 is 0x104 and gives 1, No; MB_DEFBUTTON3 on the same box gives 2, capped to 1.
    size_t defaultIndex = std::min<size_t>((Flags & 0xF00) >> 8, buttons.size() - 1);
    box.setDefaultButton(buttons[defaultIndex].first);
    QMessageBox::StandardButton pressed = QMessageBox::StandardButton(box.exec());
    for (const auto& [button, answer] : buttons)
        if (button == pressed) return answer;
    // Closing the box answers Cancel where there is one, as the platform does.
    return buttons.size() > 1 && (Flags & 0xF) != MB_YESNO ? IDCANCEL : buttons[defaultIndex].second;
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchSynchronizeWakes)

int DefaultMessageBoxAnswer(int Flags) {
    std::vector<int> answers;
    switch (Flags & 0xF) {
        case MB_OKCANCEL:
            answers = {IDOK, IDCANCEL};
            break;
        case MB_YESNOCANCEL:
            answers = {IDYES, IDNO, IDCANCEL};
            break;
        case MB_YESNO:
            answers = {IDYES, IDNO};
            break;
        default:
            answers = {IDOK};
            break;
    }
    size_t index = std::min<size_t>((Flags & 0xF00) >> 8, answers.size() - 1);
    return answers[index];
}

// --- TApplication ---------------------------------------------------------------

TApplication::TApplication(TComponent* Owner) : TComponent(Owner) {}

// Registers for the form's end so that Notification can clear the pointer. The early return keeps
// a repeated call from touching the registration.
void TApplication::SetMainForm(TComponent* Form) {
    if (FMainForm == Form) return;
    if (FMainForm) RemoveFreeNotification(FMainForm);
    FMainForm = Form;
    if (FMainForm) FreeNotification(FMainForm);
}

void TApplication::Notification(TComponent* Component, TOperation Operation) {
    if (Operation == opRemove && Component == FMainForm) FMainForm = nullptr;
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    if (OnMessageBox) return OnMessageBox(Text, Caption, Flags);
    if (HaveWidgets()) return ShowQMessageBox(Text, Caption, Flags);
    return DefaultMessageBoxAnswer(Flags);
}

void TApplication::ProcessMessages() {
    // Does nothing on other threads, as events and synchronized calls belong to the main one.
    if (!IsMainThread()) return;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    // Also runs without a Qt application, where no notifier exists to pick up synchronized calls.
    CheckSynchronize();
}

void TApplication::ShowException(const std::exception& E) {
    // Tested before the hook, so OnException does not hear of an EAbort either.
    if (dynamic_cast<const EAbort*>(&E)) return;
    if (OnException) {
        OnException(E);
        return;
    }
    // The platform ends the message with a period unless it ends in punctuation.
    std::string message = E.what();
    // Compares character codes: "Not found" gains a period, while "Stop!" stays as it is because
    // '!' sorts before '.'.
    if (!message.empty() && message.back() > '.') message += '.';
    // With neither hook nor widgets, MessageBox would return its default answer without showing
    // the text, so it goes to stderr.
    if (OnMessageBox || HaveWidgets())
        MessageBox(message, FTitle, MB_OK | MB_ICONERROR);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void TApplication::HandleException() {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    // Rethrowing recovers the exception's type; anything not derived from std::exception is
    // reported with a fixed text.
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unknown exception"));
    }
}

// FileName is both the starting proposal and the result; the dialog path changes it only when a
// file is accepted.
bool TApplication::PromptForFileName(std::string& FileName, const std::string& Title, bool Save) {
    if (OnPromptForFileName) return OnPromptForFileName(FileName, Title, Save);
    if (!HaveWidgets()) return false;
    QFileDialog Dialog(DialogOwner(), Q(Title), Q(FileName), Q(FileFilter));
    Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    Dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The toolkit's own size cuts the detail view's columns ("642...tes").
    Dialog.resize(Dialog.sizeHint().expandedTo(QSize(820, 480)));
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
    FileName = Dialog.selectedFiles().front().toStdString();
    return true;
}

// An empty result tells ShowModal to run its own loop. Any number, even mrNone, counts as an
// answer.
std::optional<int> TApplication::ShowModalHook(TObject& Form) {
    if (!OnShowModal) return std::nullopt;
    return OnShowModal(Form);
}

// --- TScreen --------------------------------------------------------------------

TScreen::TScreen(TComponent* Owner) : TComponent(Owner) {}

namespace {
Qt::CursorShape CursorShape(TCursor Cursor) {
    // Values without a case get the arrow. crDefault does not come here from SetCursor, which
    // removes the override instead.
    switch (Cursor) {
        case crHourGlass:
            return Qt::WaitCursor;
        case -2:
            return Qt::ArrowCursor;
        case -3:
            return Qt::CrossCursor;
        case -4:
            return Qt::IBeamCursor;
        case -19:
            return Qt::BusyCursor;
        default:
            return Qt::ArrowCursor;
    }
}
}  // namespace

void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt stacks override cursors, so the old one is popped before a new one is pushed. Going
        // from crHourGlass to -4 and then to crDefault pops, pushes and pops, leaving nothing
        // behind.
        if (FCursor != crDefault) QGuiApplication::restoreOverrideCursor();
        if (Value != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShape(Value)));
    }
    // Recorded even without a GUI application, so Cursor() still returns what was set.
    FCursor = Value;
}

void TScreen::SetActiveForm(TComponent* Form) {
    if (FActiveForm == Form) return;
    if (FActiveForm) RemoveFreeNotification(FActiveForm);
    FActiveForm = Form;
    if (FActiveForm) FreeNotification(FActiveForm);
}

// Keeps ActiveForm() from returning a destroyed component; TForm's destructor resets it too, but
// other components rely on this.
void TScreen::Notification(TComponent* Component, TOperation Operation) {
    if (Operation == opRemove && Component == FActiveForm) FActiveForm = nullptr;
}
