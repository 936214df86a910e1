/*
 * Turns Qt events into the controls' handler calls, and converts text, offsets and key codes
 * between Qt's forms and the controls' own. Focus and key presses arrive through an event filter,
 * clicks and text changes through recorded connections, and list box events through callbacks set
 * on the view. These paths run handlers inside FromWindowSystem, so their exceptions stay out of
 * Qt. TListBox holds the items or a pointer to the caller's source and lends them to the view, so
 * a change must be followed by Show or Grown unless an update is open.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Application.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Keys.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }
std::string S(const QString& Q) { return Q.toStdString(); }

// Byte offsets into the UTF-8 text and character offsets into the widget's text.
int ByteOffset(const QString& Text, int CharOffset) { return int(Text.left(CharOffset).toUtf8().size()); }
// Decodes the first ByteOffset bytes and counts the result in UTF-16 units, which is how Qt
// indexes text. In "éa" byte offset 2 gives 1, since é takes two bytes but one unit.
int CharOffset(const QString& Text, int ByteOffset) {
    const QByteArray Bytes = Text.toUtf8();
    return int(QString::fromUtf8(Bytes.left(ByteOffset)).size());
}

struct TKeyPair {
    int Qt;
    uint16_t Vk;
};
// Searched from the top in both directions, so order matters where a virtual key appears twice:
// VK_TAB turns back into Key_Tab, not Key_Backtab, and VK_RETURN into Key_Return, not Key_Enter.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},   {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},   {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};

// Keys that produce text but have no code of their own above.
constexpr uint16_t VK_OEM_OTHER = 0xDF;

uint16_t VirtualKey(int QtKey) {
    for (const TKeyPair& P : KeyTable)
        if (P.Qt == QtKey) return P.Vk;
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return uint16_t(QtKey);  // the same ASCII codes
    // Relies on both sets numbering the function keys in sequence: Key_F5 lies 4 past Key_F1 and
    // becomes VK_F1 + 4.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F12) return uint16_t(VK_F1 + (QtKey - Qt::Key_F1));
    // Other keys share one code, so a handler still hears of them but can't tell them apart. 0
    // means there is no key to report, and the filter then skips KeyPress.
    return QtKey ? VK_OEM_OTHER : 0;
}

// Covers the table alone: letters, digits and function keys give 0, although VirtualKey maps them
// the other way.
int QtKey(uint16_t Vk) {
    for (const TKeyPair& P : KeyTable)
        if (P.Vk == Vk) return P.Qt;
    return 0;
}

// A handler that fails while the window system delivers an event is shown as
// the application shows exceptions, as the platform's message loop does; the
// failure never unwinds through the toolkit, and the dialog stays usable.
template <class F>
void FromWindowSystem(F&& Event) {
    try {
        Event();
    } catch (...) {
        // Without an Application the exception ends here and nothing is shown.
        if (Application) Application->HandleException();
    }
}

// Carries over Shift, Alt and Ctrl; other Qt modifiers, such as the keypad flag, are dropped.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers) {
    unsigned Bits = 0;
    if (Modifiers & Qt::ShiftModifier) Bits |= ssShift;
    if (Modifiers & Qt::AltModifier) Bits |= ssAlt;
    if (Modifiers & Qt::ControlModifier) Bits |= ssCtrl;
    return TShiftState::FromBits(Bits);
}

Qt::KeyboardModifiers ModifiersOf(TShiftState Shift) {
    Qt::KeyboardModifiers Modifiers;
    if (Shift.Contains(ssShift)) Modifiers |= Qt::ShiftModifier;
    if (Shift.Contains(ssAlt)) Modifiers |= Qt::AltModifier;
    if (Shift.Contains(ssCtrl)) Modifiers |= Qt::ControlModifier;
    return Modifiers;
}

}  // namespace

// ---- TControl -------------------------------------------------------------

class TControl::TFilter : public QObject {
public:
    explicit TFilter(TControl& Control) : FControl(Control) {}
    // Runs before the widget sees the event, and returning true keeps it from the widget. Focus
    // events are always passed on. If a key handler throws, Consumed is still false, so the widget
    // handles the key as usual.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        bool Consumed = false;
        if (Event->type() == QEvent::FocusIn) {
            if (FControl.OnEnter) FromWindowSystem([&] { FControl.OnEnter(&FControl); });
        } else if (Event->type() == QEvent::KeyPress) {
            const auto* Key = static_cast<QKeyEvent*>(Event);
            if (uint16_t Vk = VirtualKey(Key->key()))
                FromWindowSystem([&] { Consumed = FControl.KeyPress(Vk, ShiftOf(Key->modifiers())); });
        }
        return Consumed;
    }

private:
    TControl& FControl;
};

// The component takes its name from the widget's objectName. The filter only stores the reference
// to this control, so creating it before the constructor body has run is fine.
TControl::TControl(TForm* Form, QWidget* Widget)
    : TComponent(Form), FForm(Form), FWidget(Widget), FFilter(std::make_unique<TFilter>(*this)) {
    SetName(S(Widget->objectName()));
    FWidget->installEventFilter(FFilter.get());
}

TControl::~TControl() {
    for (const QMetaObject::Connection& C : FConnections) QObject::disconnect(C);
}

bool TControl::Enabled() const { return FWidget->isEnabled(); }
void TControl::SetEnabled(bool Value) { FWidget->setEnabled(Value); }
// Asks whether the widget itself was hidden, not whether it is on screen: a control on a window
// not yet shown still counts as visible.
bool TControl::Visible() const { return !FWidget->isHidden(); }
void TControl::SetVisible(bool Value) { FWidget->setVisible(Value); }
bool TControl::Focused() const { return FWidget->hasFocus(); }
void TControl::SetFocus() { FWidget->setFocus(Qt::OtherFocusReason); }
int TControl::Width() const { return FWidget->width(); }
int TControl::Height() const { return FWidget->height(); }

// ---- TEdit ----------------------------------------------------------------

TEdit::TEdit(TForm* Form, QLineEdit* Widget) : TControl(Form, Widget), FEdit(Widget) {
    Connect(QObject::connect(FEdit, &QLineEdit::textChanged, [this] {
        if (OnChange) FromWindowSystem([this] { OnChange(this); });
    }));
}

std::string TEdit::Text() const { return S(FEdit->text()); }
void TEdit::SetText(const std::string& Value) { FEdit->setText(Q(Value)); }

int TEdit::SelStart() const {
    // Qt gives -1 as the selection start when nothing is selected, so the caret stands in. With a
    // selection the caret may be at its far end and can't be used.
    const int Start = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
    return ByteOffset(FEdit->text(), Start);
}

void TEdit::SetSelStart(int Value) { FEdit->setCursorPosition(CharOffset(FEdit->text(), Value)); }

int TEdit::SelLength() const {
    if (!FEdit->hasSelectedText()) return 0;
    return int(FEdit->selectedText().toUtf8().size());
}

// Works in bytes and converts both ends, because a byte count can't be passed to Qt as a length.
// In "aéb" with SelStart 1 and Value 2, the bytes 1 to 3 become the units 1 to 2, which selects
// "é". A negative Value selects nothing.
void TEdit::SetSelLength(int Value) {
    const QString Text = FEdit->text();
    const int StartByte = SelStart();
    const int Start = CharOffset(Text, StartByte);
    const int End = CharOffset(Text, StartByte + std::max(Value, 0));
    FEdit->setSelection(Start, End - Start);
}

int TEdit::TextAreaWidth() const {
    // As the line edit lays out its text: the contents less the frame and the
    // text margins, less its own margin of 2 pixels on either side and a
    // pixel for the caret after the last character.
    constexpr int LineEditMargin = 2;
    // Describes the edit to its style, which then works out the contents rectangle; the frame,
    // sunken and read-only settings can each affect the answer.
    QStyleOptionFrame Panel;
    Panel.initFrom(FEdit);
    Panel.rect = FEdit->rect();
    Panel.lineWidth = FEdit->hasFrame() ? FEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Panel, FEdit) : 0;
    Panel.midLineWidth = 0;
    Panel.state |= QStyle::State_Sunken;
    if (FEdit->isReadOnly()) Panel.state |= QStyle::State_ReadOnly;
    const QRect Contents =
        FEdit->style()->subElementRect(QStyle::SE_LineEditContents, &Panel, FEdit).marginsRemoved(FEdit->textMargins());
    // Contents 100 pixels wide leave 100 - 4 - 1 = 95 for text. A very narrow edit gives 0 rather
    // than a negative width.
    return std::max(Contents.width() - 2 * LineEditMargin - 1, 0);
}

void TEdit::SelectAll() { FEdit->selectAll(); }

// The handler gets a reference to the local Key, so setting it to 0 is seen here and reported to
// the filter as consumed. Without a handler the edit gets the key.
bool TEdit::KeyPress(uint16_t Key, TShiftState Shift) {
    if (!OnKeyDown) return false;
    OnKeyDown(this, Key, Shift);
    return Key == 0;
}

// ---- TButton --------------------------------------------------------------

TButton::TButton(TForm* Form, QPushButton* Widget) : TControl(Form, Widget), FButton(Widget) {
    // Only clicks delivered by Qt are guarded; an exception from a direct call of Click reaches
    // its caller.
    Connect(QObject::connect(FButton, &QPushButton::clicked, [this] { FromWindowSystem([this] { Click(); }); }));
}

TButton::~TButton() {
    // The form keeps a bare pointer to its cancel button, which would dangle after this.
    if (Form() && Form()->FCancelButton == this) Form()->FCancelButton = nullptr;
}

std::string TButton::Caption() const { return S(FButton->text()); }
void TButton::SetCaption(const std::string& Value) { FButton->setText(Q(Value)); }
bool TButton::Default() const { return FButton->isDefault(); }
void TButton::SetDefault(bool Value) { FButton->setDefault(Value); }
bool TButton::Cancel() const { return Form() && Form()->FCancelButton == this; }

// The form has a single cancel slot, so setting one button replaces the last. Clearing acts only
// when this button holds the slot, so it can't unset another's.
void TButton::SetCancel(bool Value) {
    if (!Form()) return;
    if (Value)
        Form()->FCancelButton = this;
    else if (Form()->FCancelButton == this)
        Form()->FCancelButton = nullptr;
}

void TButton::Click() {
    // Set before the handler runs, so OnClick can still replace the result.
    if (FModalResult != mrNone && Form()) Form()->SetModalResult(FModalResult);
    if (OnClick) OnClick(this);
}

void SetUpOKCancel(TButton* OK, TButton* Cancel, int OKResult) {
    OK->SetDefault(true);
    OK->SetModalResult(OKResult);
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
}

// ---- TLabel, TRadioButton, TGroupBox --------------------------------------

TLabel::TLabel(TForm* Form, QLabel* Widget) : TControl(Form, Widget), FLabel(Widget) {}
std::string TLabel::Caption() const { return S(FLabel->text()); }
void TLabel::SetCaption(const std::string& Value) { FLabel->setText(Q(Value)); }

TRadioButton::TRadioButton(TForm* Form, QRadioButton* Widget) : TControl(Form, Widget), FRadio(Widget) {
    // Uses clicked rather than toggled, so neither SetChecked nor losing the check to a neighbour
    // raises OnClick.
    Connect(QObject::connect(FRadio, &QRadioButton::clicked, [this] {
        if (OnClick) FromWindowSystem([this] { OnClick(this); });
    }));
}
std::string TRadioButton::Caption() const { return S(FRadio->text()); }
void TRadioButton::SetCaption(const std::string& Value) { FRadio->setText(Q(Value)); }
bool TRadioButton::Checked() const { return FRadio->isChecked(); }
// Among exclusive siblings Qt ignores false for the checked button; check another one instead.
void TRadioButton::SetChecked(bool Value) { FRadio->setChecked(Value); }

TGroupBox::TGroupBox(TForm* Form, QGroupBox* Widget) : TControl(Form, Widget), FGroup(Widget) {}
std::string TGroupBox::Caption() const { return S(FGroup->title()); }
void TGroupBox::SetCaption(const std::string& Value) { FGroup->setTitle(Q(Value)); }

// ---- TListBox -------------------------------------------------------------

TListBox::TListBox(TForm* Form, TListBoxView* Widget) : TControl(Form, Widget), FView(Widget) {
    // OnClick is looked up at each event, so it can be assigned or replaced at any time after
    // construction.
    FView->OnSelect = [this] {
        if (OnClick) FromWindowSystem([this] { OnClick(this); });
    };
    FView->OnDoubleClick = [this] {
        if (OnDblClick) FromWindowSystem([this] { OnDblClick(this); });
    };
}

// The view outlives this control. Its callbacks capture this and its source may be FOwn, so both
// must be taken back here; the base class cuts only the recorded connections.
TListBox::~TListBox() {
    FView->OnSelect = nullptr;
    FView->OnDoubleClick = nullptr;
    FView->Reset(nullptr);
}

void TListBox::Show() {
    // During an update this does nothing; the last EndUpdate calls it again.
    if (FUpdates == 0) FView->Reset(&Source());
}

// Read from the source, not the view, so the answer also holds during an update, while the view is
// empty.
int TListBox::Count() const { return Source().Count(); }
std::string TListBox::Items(int Index) const { return Source().Strings(Index); }

void TListBox::AddItem(const std::string& S) {
    // Own strings and a caller's source never mix: adding one item to a list showing a source of
    // five leaves a list of one.
    if (FSource) {
        FSource = nullptr;
        FOwn.FItems.clear();
        FOwn.FItems.push_back(S);
        return Show();
    }
    FOwn.FItems.push_back(S);
    // An append only needs the view to take in the new rows, not a full reset.
    if (FUpdates == 0) FView->Grown();
}

void TListBox::Clear() {
    FSource = nullptr;
    FOwn.FItems.clear();
    Show();
}

// Null goes back to the list box's own items, which are empty then, just as after Clear.
void TListBox::SetSource(const TListSource* Source) {
    FSource = Source;
    FOwn.FItems.clear();
    Show();
}

// While the items change the view shows nothing, so it never reads a
// half-changed source.
void TListBox::BeginUpdate() {
    // Updates nest, and only the outermost one empties the view.
    if (FUpdates++ == 0) FView->Reset(nullptr);
}

// Each call must match a BeginUpdate. After two begins the first end takes the count from 2 to 1
// and shows nothing; the second reaches 0 and shows the items.
void TListBox::EndUpdate() {
    if (--FUpdates == 0) Show();
}

// The selection and the current row are kept by the view alone; these calls only pass through.
bool TListBox::MultiSelect() const { return FView->MultiSelect(); }
void TListBox::SetMultiSelect(bool Value) { FView->SetMultiSelect(Value); }
int TListBox::ItemIndex() const { return FView->CurrentRow(); }
void TListBox::SetItemIndex(int Index) { FView->SelectOnly(Index); }
bool TListBox::Selected(int Index) const { return FView->IsSelected(Index); }
void TListBox::SetSelected(int Index, bool Value) { FView->SetSelected(Index, Value); }
int TListBox::SelCount() const { return int(FView->SelectedRows().size()); }
std::vector<int> TListBox::SelectedItems() const { return FView->SelectedRows(); }
int TListBox::FindString(const std::string& Prefix) const { return Source().IndexOfPrefix(Prefix); }

void TListBox::SendKeyDown(uint16_t Key, TShiftState Shift) {
    const int Code = QtKey(Key);
    // Keys outside the table, such as letters, are ignored.
    if (!Code) return;
    QKeyEvent Event(QEvent::KeyPress, Code, ModifiersOf(Shift));
    // Delivered at once and through the event filter first, like a real key press, so the event
    // can live on the stack.
    QApplication::sendEvent(FView, &Event);
}
