#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/StdCtrls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The form's window: passes the window system's events on to the form.
class TFormWindow : public QDialog {
public:
    explicit TFormWindow(TForm& Form) : FForm(Form) {}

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

// What the frame offers: the title always; close with the system menu; minimize
// and maximize only on a sizeable border, and only with the system menu.
Qt::WindowFlags FrameFlags(TFormBorderStyle Style, TBorderIcons Icons) {
    Qt::WindowFlags Flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!(Icons & biSystemMenu)) return Flags;
    Flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Style == bsSizeable && (Icons & biMinimize)) Flags |= Qt::WindowMinimizeButtonHint;
    if (Style == bsSizeable && (Icons & biMaximize)) Flags |= Qt::WindowMaximizeButtonHint;
    return Flags;
}

// The frame the window manager last gave a form of each border style. One
// manager frames alike the windows it can resize, and alike those it cannot,
// so it stands in for the frame of a form not yet framed.
QMargins LastFrame[bsDialog + 1];

// A frame for a window the window manager has not framed yet: the last form's
// of its border style, else the frame of any window already on the screen;
// none without a manager.
QMargins GuessedFrame(TFormBorderStyle Style) {
    if (!LastFrame[Style].isNull()) return LastFrame[Style];
    for (QWidget* Top : QApplication::topLevelWidgets()) {
        const QWindow* Handle = Top->windowHandle();
        if (!Handle || !Handle->isExposed()) continue;
        const QMargins Frame = Handle->frameMargins();
        if (!Frame.isNull() && Frame.left() >= 0 && Frame.top() >= 0) return Frame;
    }
    return {};
}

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

TForm::TForm(TComponent* Owner) : TComponent(Owner), FWindow(std::make_unique<TFormWindow>(*this)) { ApplyBorder(); }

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

QSize TForm::FrameSize() const { return {FFrame.left() + FFrame.right(), FFrame.top() + FFrame.bottom()}; }

int TForm::Width() const { return FWindow->width() + FrameSize().width(); }
int TForm::Height() const { return FWindow->height() + FrameSize().height(); }

void TForm::SetWidth(int Value) {
    if (!FFrameKnown) FOuterWidth = Value;
    FWindow->resize(std::max(Value - FrameSize().width(), 0), FWindow->height());
}

void TForm::SetHeight(int Value) {
    if (!FFrameKnown) FOuterHeight = Value;
    FWindow->resize(FWindow->width(), std::max(Value - FrameSize().height(), 0));
}

int TForm::ClientWidth() const { return FWindow->width(); }
int TForm::ClientHeight() const { return FWindow->height(); }

void TForm::SetConstraints(const TSizeConstraints& Value) {
    FConstraints = Value;
    ApplyConstraints();
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    FBorderStyle = Value;
    ApplyBorder();
}

void TForm::SetBorderIcons(TBorderIcons Value) {
    FBorderIcons = Value;
    ApplyBorder();
}

void TForm::ApplyBorder() {
    // New flags make a new native window, which the toolkit leaves hidden.
    const bool Visible = FWindow->isVisible();
    FWindow->setWindowFlags(FrameFlags(FBorderStyle, FBorderIcons));
    if (Visible) FWindow->show();
}

void TForm::ApplyConstraints() {
    // A minimum set here replaces the layout's, which keeps every control
    // whole: the constraints can only raise it.
    const QSize Layout = FWindow->layout() ? FWindow->layout()->totalMinimumSize() : QSize(0, 0);
    FWindow->setMinimumSize(std::max(FConstraints.MinWidth - FrameSize().width(), Layout.width()),
                            std::max(FConstraints.MinHeight - FrameSize().height(), Layout.height()));
}

void TForm::UseFrame(const QMargins& Frame) {
    FFrame = Frame;
    // A fixed dialog keeps the client area that showing it has fixed.
    if (FBorderStyle != bsSizeable) return;
    ApplyConstraints();
    // An outer size set before the frame was known was applied as if there
    // were none; the frame now comes out of it, so that the window is as large
    // as was asked and as large as it was when it was saved.
    if (FOuterWidth || FOuterHeight)
        FWindow->resize(FOuterWidth ? std::max(*FOuterWidth - FrameSize().width(), 0) : FWindow->width(),
                        FOuterHeight ? std::max(*FOuterHeight - FrameSize().height(), 0) : FWindow->height());
}

void TForm::FrameMayHaveChanged() {
    // The window's own frame margins: the widget's copy of them lags one
    // configuration behind. While the window manager builds its frame, the
    // toolkit may measure none or one smaller than the window; that is no
    // frame yet. A hidden window keeps the frame it had, which is what its
    // size is saved with.
    const QWindow* Handle = FWindow->windowHandle();
    if (!Handle || !Handle->isExposed()) return;
    const QMargins Frame = Handle->frameMargins();
    if (Frame.isNull() || Frame.left() < 0 || Frame.top() < 0 || Frame.right() < 0 || Frame.bottom() < 0) return;
    if (FFrameKnown && Frame == FFrame) return;
    UseFrame(Frame);
    FFrameKnown = true;
    LastFrame[FBorderStyle] = Frame;
    FOuterWidth.reset();
    FOuterHeight.reset();
    if (FCentrePending) {
        FCentrePending = false;
        Centre();
    }
}

void TForm::ApplyPlacement() {
    // Before the window is mapped: a frame guessed right now spares the
    // window a visible jump once the real one is known.
    if (!FFrameKnown) UseFrame(GuessedFrame(FBorderStyle));
    if (FBorderStyle == bsDialog) FWindow->setFixedSize(FWindow->size());
    if (FPosition != poScreenCenter) return;
    FCentrePending = !FFrameKnown;
    Centre();
}

// The outer rectangle goes to the middle of the screen's free area; the
// window's own position is its client area's.
void TForm::Centre() {
    QScreen* WindowScreen = FWindow->screen();
    if (!WindowScreen) return;
    QRect Outer(QPoint(), FWindow->size().grownBy(FFrame));
    Outer.moveCenter(WindowScreen->availableGeometry().center());
    FWindow->setGeometry(QRect(Outer.topLeft() + QPoint(FFrame.left(), FFrame.top()), FWindow->size()));
}

const QFont& TForm::Font() const { return FWindow->font(); }

QDialog* TForm::Window() const { return FWindow.get(); }
