#pragma once
// Forms: dialogs over QDialog, made in two phases and shown modally.
#include "platform/vcl/Component.h"
#include "platform/win/Sizing.h"

#include <QMargins>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

class QDialog;
class QFont;
class TButton;
class TFormWindow;

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// Sizes of the outer window; 0 is no constraint.
struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
};

// bsDialog: a fixed dialog border, the window keeps its designed size.
enum TFormBorderStyle { bsSizeable, bsDialog };
// The buttons of the frame besides the title. The system menu brings the close
// button; a fixed dialog border has no minimize or maximize button whatever is asked.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
// poScreenCenter: opens centred on the screen.
enum TPosition { poDesigned, poScreenCenter };

class TForm;

// Frees a form as the platform does: BeforeDestruction, while the whole object
// and its virtual operations are still there, then the destructors. A failure
// of BeforeDestruction is shown by the application, not thrown.
struct PLATFORM_API TFormDeleter {
    void operator()(TForm* Form) const;
};
template <class T>
using TFormPtr = std::unique_ptr<T, TFormDeleter>;

class PLATFORM_API TForm : public TComponent {
public:
    // A C++ constructor cannot yet call the most derived class's operations, so
    // forms are made by Create, which runs AfterConstruction on the whole object.
    // When that fails the form is freed again, BeforeDestruction included.
    template <class T, class... A>
    static TFormPtr<T> Create(A&&... Args) {
        TFormPtr<T> Form(new T(std::forward<A>(Args)...));
        Form->AfterConstruction();
        return Form;
    }

    explicit TForm(TComponent* Owner);
    // The controls go first, then the window they wrap.
    ~TForm() override;
    std::string ClassName() const override { return "TForm"; }

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // The result of the application's ShowModal hook when it answers; otherwise
    // the modal loop's, which runs until the modal result is set.
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // A non-zero value ends the modal loop.
    void SetModalResult(int Value);

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    // The outer size, frame included as far as the window system has told it.
    int Width() const;
    int Height() const;
    // An outer size given before the window manager has framed the window is
    // kept: the frame comes out of it once it is known.
    void SetWidth(int Value);
    void SetHeight(int Value);
    int ClientWidth() const;
    int ClientHeight() const;
    const TSizeConstraints& Constraints() const { return FConstraints; }
    void SetConstraints(const TSizeConstraints& Value);
    const QFont& Font() const;
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }

    // The window, which holds the controls and layouts.
    QDialog* Window() const;

    TNotifyEvent OnResize;

protected:
    // Called where the window system reports the dragged edge while the user
    // resizes; elsewhere the minimum size stands in for it.
    virtual void WMSizing(TWMSizing& Message) {}

private:
    friend class TFormWindow;
    friend class TButton;

    // The size constraints are outer sizes; the window's own minimum is its client area's.
    void ApplyConstraints();
    // Sizes and constraints with this frame, told or guessed.
    void UseFrame(const QMargins& Frame);
    void FrameMayHaveChanged();
    // The frame's buttons as border style and icons say.
    void ApplyBorder();
    // Border style and position take effect each time the window is shown;
    // the centring is done again once the frame is known, if it was guessed wrong.
    void ApplyPlacement();
    void Centre();
    void Escape();

    std::unique_ptr<TFormWindow> FWindow;
    QSize FrameSize() const;

    QMargins FFrame;  // outer less client area, as last told
    bool FFrameKnown = false;
    bool FCentrePending = false;     // centred on a guessed frame
    std::optional<int> FOuterWidth;  // asked for while the frame was not known
    std::optional<int> FOuterHeight;
    TSizeConstraints FConstraints;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition FPosition = poDesigned;
    TButton* FCancelButton = nullptr;  // clicked by Escape
    int FModalResult = mrNone;
    bool FInModalLoop = false;
};
