#include "settings/uFrmConfigure.h"

#include "ui_Configure.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>

// A fixed dialog border, centred on the screen. The form's minimum size
// follows its constraints each time it is shown, and the frame is known only
// then, so both are settled once the window is visible.
class TFrmConfigure::TPlacement : public QObject {
public:
  explicit TPlacement(QDialog* Window) : FSize(Window->size()) { Window->installEventFilter(this); }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::ShowToParent) return false;
    auto* Window = static_cast<QWidget*>(Watched);
    Window->setFixedSize(FSize);
    if (QScreen* Screen = Window->screen())
      Window->move(Screen->availableGeometry().center() - Window->frameGeometry().center() + Window->pos());
    return false;
  }

private:
  const QSize FSize;
};

TFrmConfigure::TFrmConfigure(TComponent* Owner) : TForm(Owner), FLayout(std::make_unique<Ui::TFrmConfigure>()) {
  FLayout->setupUi(Window());
  lblTitle = new TLabel(this, FLayout->lblTitle);
  lblHelp = new TLabel(this, FLayout->lblHelp);
  edExtensions = new TEdit(this, FLayout->edExtensions);
  btnOK = new TButton(this, FLayout->btnOK);
  btnCancel = new TButton(this, FLayout->btnCancel);

  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  FPlacement = std::make_unique<TPlacement>(Window());
}

TFrmConfigure::~TFrmConfigure() = default;

bool TFrmConfigure::EditExtensions(std::string& Text) {
  TFormPtr<TFrmConfigure> Form = TForm::Create<TFrmConfigure>(nullptr);
  Form->edExtensions->SetText(Text);
  if (Form->ShowModal() != mrOk) return false;
  Text = Form->edExtensions->Text();
  return true;
}
