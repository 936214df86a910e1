#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/StdCtrls.h"

#include <QCloseEvent>
#include <QDialog>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The form's window: passes the window system's events on to the form.
class TFormWindow : public QDialog {
public:
    explicit TFormWindow(TForm& Form) : FForm(Form) {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }

    void reject() override { FForm.Escape(); }

protected:
    // A window manager frames the window only after it is shown, and the frame
    // becomes known to the toolkit at no one event of its own: it is looked
    // for whenever the window moves, is resized or is painted.
    bool event(QEvent* Event) override {
        const bool Handled = QDialog::event(Event);
        switch (Event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::ActivationChange:
                FForm.FrameMayHaveChanged();
                break;
            default:
                break;
        }
        return Handled;
    }
    void resizeEvent(QResizeEvent* Event) override {
        QDialog::resizeEvent(Event);
        if (FForm.OnResize) FForm.OnResize(&FForm);
    }
    void showEvent(QShowEvent* Event) override {
        QDialog::showEvent(Event);
        FForm.ApplyPlacement();
    }
    void closeEvent(QCloseEvent* Event) override {
        Event->accept();
        FForm.SetModalResult(mrCancel);
    }
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& Type, void* Message, qintptr* Result) override {
        MSG* Msg = static_cast<MSG*>(Message);
        if (Msg->message != WM_SIZING) return QDialog::nativeEvent(Type, Message, Result);
        RECT* R = reinterpret_cast<RECT*>(Msg->lParam);
        TRect Rect{R->left, R->top, R->right, R->bottom};
        TWMSizing Sizing{int(Msg->wParam), &Rect, false};
        FForm.WMSizing(Sizing);
        *R = RECT{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
        *Result = TRUE;
        return Sizing.Result;
    }
#endif

private:
    TForm& FForm;
};

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

}  // namespace

void TFormDeleter::operator()(TForm* Form) const {
    if (!Form) return;
    // Freeing runs in destructors and while exceptions unwind, so a failure
    // here is shown rather than thrown.
    try {
        Form->BeforeDestruction();
    } catch (...) {
        if (Application) Application->HandleException();
    }
    delete Form;
}

TForm::TForm(TComponent* Owner) : TComponent(Owner), FWindow(std::make_unique<TFormWindow>(*this)) {}

TForm::~TForm() {
    if (Screen && Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
    // The controls wrap widgets of the window, so they go before it.
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    FWindow.reset();
}

int TForm::ShowModal() {
    FModalResult = mrNone;
    TComponent* Previous = Screen ? Screen->ActiveForm() : nullptr;
    if (Screen) Screen->SetActiveForm(this);
    struct TRestore {
        TComponent* Form;
        ~TRestore() {
            if (Screen) Screen->SetActiveForm(Form);
        }
    } Restore{Previous};

    if (std::optional<int> Scripted = Application ? Application->ShowModalHook(*this) : std::nullopt) {
        FWindow->hide();
        FModalResult = *Scripted;
        return FModalResult;
    }
    FInModalLoop = true;
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } Leave{FInModalLoop};
    if (FModalResult == mrNone) FWindow->exec();
    FWindow->hide();
    return FModalResult;
}

void TForm::SetModalResult(int Value) {
    FModalResult = Value;
    if (Value != mrNone && FInModalLoop) FWindow->done(Value);
}

void TForm::Escape() {
    if (FCancelButton && FCancelButton->Enabled()) FCancelButton->Click();
}

std::string TForm::Caption() const { return FWindow->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& Value) { FWindow->setWindowTitle(Q(Value)); }

int TForm::Width() const { return FWindow->width() + FFrame.width(); }
int TForm::Height() const { return FWindow->height() + FFrame.height(); }

void TForm::SetWidth(int Value) {
    if (!FFrameKnown) FOuterWidth = Value;
    FWindow->resize(std::max(Value - FFrame.width(), 0), FWindow->height());
}

void TForm::SetHeight(int Value) {
    if (!FFrameKnown) FOuterHeight = Value;
    FWindow->resize(FWindow->width(), std::max(Value - FFrame.height(), 0));
}

int TForm::ClientWidth() const { return FWindow->width(); }
int TForm::ClientHeight() const { return FWindow->height(); }

void TForm::SetConstraints(const TSizeConstraints& Value) {
    FConstraints = Value;
    ApplyConstraints();
}

void TForm::ApplyConstraints() {
    FWindow->setMinimumSize(std::max(FConstraints.MinWidth - FFrame.width(), 0),
                            std::max(FConstraints.MinHeight - FFrame.height(), 0));
}

void TForm::FrameMayHaveChanged() {
    // The window's own frame margins: the widget's copy of them lags one
    // configuration behind. While the window manager builds its frame, the
    // toolkit may measure one smaller than the window; that is no frame yet.
    // A hidden window keeps the frame it had, which is what its size is saved with.
    const QWindow* Handle = FWindow->windowHandle();
    if (!Handle || !Handle->isExposed()) return;
    const QMargins Margins = Handle->frameMargins();
    const QSize Frame(Margins.left() + Margins.right(), Margins.top() + Margins.bottom());
    if (Frame == FFrame || Frame.width() < 0 || Frame.height() < 0) return;
    FFrame = Frame;
    // A fixed dialog keeps the client area that showing it has fixed.
    if (FBorderStyle == bsSizeable) {
        ApplyConstraints();
        // An outer size set before the frame was known was applied as if
        // there were none; the frame now comes out of it, so that the window
        // is as large as was asked and as large as it was when it was saved.
        if (FOuterWidth || FOuterHeight)
            FWindow->resize(FOuterWidth ? std::max(*FOuterWidth - Frame.width(), 0) : FWindow->width(),
                            FOuterHeight ? std::max(*FOuterHeight - Frame.height(), 0) : FWindow->height());
    }
    FFrameKnown = true;
    FOuterWidth.reset();
    FOuterHeight.reset();
}

void TForm::ApplyPlacement() {
    if (FBorderStyle == bsDialog) FWindow->setFixedSize(FWindow->size());
    if (FPosition == poScreenCenter)
        if (QScreen* WindowScreen = FWindow->screen())
            FWindow->move(WindowScreen->availableGeometry().center() - FWindow->frameGeometry().center() +
                          FWindow->pos());
}

const QFont& TForm::Font() const { return FWindow->font(); }

QDialog* TForm::Window() const { return FWindow.get(); }
