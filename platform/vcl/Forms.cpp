#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/StdCtrls.h"

#include <QCloseEvent>
#include <QDialog>
#include <QScreen>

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
    void resizeEvent(QResizeEvent* Event) override {
        QDialog::resizeEvent(Event);
        if (FForm.OnResize) FForm.OnResize(&FForm);
    }
    void showEvent(QShowEvent* Event) override {
        QDialog::showEvent(Event);
        FForm.ApplyConstraints();  // the frame is known from now on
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

int TForm::Width() const { return FWindow->frameGeometry().width(); }
int TForm::Height() const { return FWindow->frameGeometry().height(); }

void TForm::SetWidth(int Value) {
    const int Frame = Width() - FWindow->width();
    FWindow->resize(std::max(Value - Frame, 0), FWindow->height());
}

void TForm::SetHeight(int Value) {
    const int Frame = Height() - FWindow->height();
    FWindow->resize(FWindow->width(), std::max(Value - Frame, 0));
}

int TForm::ClientWidth() const { return FWindow->width(); }
int TForm::ClientHeight() const { return FWindow->height(); }

void TForm::SetConstraints(const TSizeConstraints& Value) {
    FConstraints = Value;
    ApplyConstraints();
}

void TForm::ApplyConstraints() {
    const int FrameW = Width() - FWindow->width();
    const int FrameH = Height() - FWindow->height();
    FWindow->setMinimumSize(std::max(FConstraints.MinWidth - FrameW, 0), std::max(FConstraints.MinHeight - FrameH, 0));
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
