#pragma once
// The standard controls as thin classes over Qt widgets. Each wraps a widget
// of its form's window (made by the form's layout) and is owned by the form.
// The form frees its controls before its window, so a control's widget
// outlives it. Text is UTF-8; positions and lengths in it count bytes.
#include "platform/vcl/Component.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBoxView.h"
#include "platform/vcl/Menus.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TForm;

// Key is a virtual key (Keys.h); a handler that sets it to 0 consumes the key.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

class PLATFORM_API TControl : public TComponent {
public:
    TControl(TForm* Form, QWidget* Widget);
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    QWidget* Widget() const { return FWidget; }
    TForm* Form() const { return FForm; }
    bool Enabled() const;
    void SetEnabled(bool Value);
    bool Visible() const;
    void SetVisible(bool Value);
    bool Focused() const;
    void SetFocus();
    int Width() const;
    int Height() const;

    // The control got the keyboard focus.
    TNotifyEvent OnEnter;

protected:
    // Disconnected when the control goes, so no signal reaches a freed control.
    void Connect(QMetaObject::Connection Connection) { FConnections.push_back(std::move(Connection)); }
    // Key presses reaching the widget, before it handles them; true consumes one.
    virtual bool KeyPress(uint16_t Key, TShiftState Shift) { return false; }

private:
    class TFilter;
    TForm* FForm;
    QWidget* FWidget;
    std::vector<QMetaObject::Connection> FConnections;
    std::unique_ptr<TFilter> FFilter;
};

class PLATFORM_API TEdit : public TControl {
public:
    TEdit(TForm* Form, QLineEdit* Widget);
    std::string ClassName() const override { return "TEdit"; }

    std::string Text() const;
    void SetText(const std::string& Value);
    // Setting the start puts the caret there and selects nothing; setting the
    // length selects that much from the start.
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    void SelectAll();
    // The widest text, in pixels, that the edit draws whole without scrolling;
    // narrower than the control by its frame and margins.
    int TextAreaWidth() const;
    QLineEdit* Edit() const { return FEdit; }

    // After every change of the text, also one made by SetText.
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;

protected:
    bool KeyPress(uint16_t Key, TShiftState Shift) override;

private:
    QLineEdit* FEdit;
};

class PLATFORM_API TButton : public TControl {
public:
    TButton(TForm* Form, QPushButton* Widget);
    ~TButton() override;
    std::string ClassName() const override { return "TButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    // Clicking sets the form's modal result to this when it is not mrNone.
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    // Enter clicks the default button, Escape the cancel button.
    bool Default() const;
    void SetDefault(bool Value);
    bool Cancel() const;
    void SetCancel(bool Value);
    // As a mouse click does, also when called while the button is disabled.
    void Click();

    TNotifyEvent OnClick;

private:
    QPushButton* FButton;
    int FModalResult = 0;
};

// A dialog's OK and Cancel as every dialog here has them: Enter clicks OK, which closes the dialog
// with OKResult (mrNone: its handler decides), and Escape clicks Cancel, which closes it with mrCancel.
PLATFORM_API void SetUpOKCancel(TButton* OK, TButton* Cancel, int OKResult = mrOk);

class PLATFORM_API TLabel : public TControl {
public:
    TLabel(TForm* Form, QLabel* Widget);
    std::string ClassName() const override { return "TLabel"; }
    std::string Caption() const;
    void SetCaption(const std::string& Value);

private:
    QLabel* FLabel;
};

class PLATFORM_API TRadioButton : public TControl {
public:
    TRadioButton(TForm* Form, QRadioButton* Widget);
    std::string ClassName() const override { return "TRadioButton"; }
    std::string Caption() const;
    void SetCaption(const std::string& Value);
    bool Checked() const;
    void SetChecked(bool Value);

    // The user checked the button.
    TNotifyEvent OnClick;

private:
    QRadioButton* FRadio;
};

class PLATFORM_API TGroupBox : public TControl {
public:
    TGroupBox(TForm* Form, QGroupBox* Widget);
    std::string ClassName() const override { return "TGroupBox"; }
    std::string Caption() const;
    void SetCaption(const std::string& Value);

private:
    QGroupBox* FGroup;
};

// ---- List box -------------------------------------------------------------

class PLATFORM_API TListBox : public TControl {
public:
    TListBox(TForm* Form, TListBoxView* Widget);
    ~TListBox() override;
    std::string ClassName() const override { return "TListBox"; }

    // The items: the list box's own strings, or a source of the caller's, which
    // must outlive its use here (until the next Clear, AddItem or SetSource).
    int Count() const;
    std::string Items(int Index) const;
    void AddItem(const std::string& S);
    void Clear();
    void SetSource(const TListSource* Source);
    // Changes between the two reach the view as one reset.
    void BeginUpdate();
    void EndUpdate();

    // Extended selection: click, Shift and Ctrl as in a file list.
    bool MultiSelect() const;
    void SetMultiSelect(bool Value);
    // The current item (the one last selected or moved to); -1 when none.
    int ItemIndex() const;
    // Makes the item current and the only one selected, scrolled into view.
    void SetItemIndex(int Index);
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const;
    // The selected items, in list order.
    std::vector<int> SelectedItems() const;
    // The first item that begins with Prefix, ignoring letter case; -1 when none.
    int FindString(const std::string& Prefix) const;
    // Handles the key as if it had been pressed in the list (Up, Down, Page Up,
    // Page Down, Home, End), with the modifiers held: Shift extends the selection.
    void SendKeyDown(uint16_t Key, TShiftState Shift = {});
    TListBoxView* View() const { return FView; }

    // A selection change by mouse or keyboard; not raised by the calls above.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

private:
    const TListSource& Source() const { return FSource ? *FSource : FOwn; }
    void Show();  // hands the items to the view unless an update is open

    class TOwnItems : public TListSource {
    public:
        int Count() const override { return int(FItems.size()); }
        std::string Strings(int Index) const override { return FItems[size_t(Index)]; }
        std::vector<std::string> FItems;
    };
    TListBoxView* FView;
    const TListSource* FSource = nullptr;  // none: FOwn
    TOwnItems FOwn;
    int FUpdates = 0;
};

// Holds a list box's items in one update for its lifetime.
class TListBoxUpdate {
public:
    explicit TListBoxUpdate(TListBox& ListBox) : FListBox(ListBox) { FListBox.BeginUpdate(); }
    ~TListBoxUpdate() { FListBox.EndUpdate(); }
    TListBoxUpdate(const TListBoxUpdate&) = delete;
    TListBoxUpdate& operator=(const TListBoxUpdate&) = delete;

private:
    TListBox& FListBox;
};
