/*
 * Shows a modal dialog around one edit field and hands the edited text back to the caller on OK,
 * leaving storage and checking to that caller.
 */
#include "settings/uFrmConfigure.h"

#include "ui_Configure.h"

TFrmConfigure::TFrmConfigure(TComponent* Owner) : TForm(Owner), FLayout(std::make_unique<Ui::TFrmConfigure>()) {
    FLayout->setupUi(Window());
    lblTitle = new TLabel(this, FLayout->lblTitle);
    lblHelp = new TLabel(this, FLayout->lblHelp);
    edExtensions = new TEdit(this, FLayout->edExtensions);
    btnOK = new TButton(this, FLayout->btnOK);
    btnCancel = new TButton(this, FLayout->btnCancel);

    SetUpOKCancel(btnOK, btnCancel);

    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
}

// Defined here, where Ui::TFrmConfigure is complete, as the unique_ptr's deleter requires.
TFrmConfigure::~TFrmConfigure() = default;

bool TFrmConfigure::EditExtensions(std::string& Text) {
    TFormPtr<TFrmConfigure> Form = TForm::Create<TFrmConfigure>(nullptr);
    Form->edExtensions->SetText(Text);
    // Any result but mrOk leaves the caller's Text untouched.
    if (Form->ShowModal() != mrOk) return false;
    Text = Form->edExtensions->Text();
    return true;
}
