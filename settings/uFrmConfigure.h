#pragma once
// The Configure dialog: the file extensions Find Unit searches, as the user
// edits them (without dots, separated by commas).
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>

namespace Ui {
class TFrmConfigure;
}

class TFrmConfigure : public TForm {
public:
    explicit TFrmConfigure(TComponent* Owner);
    ~TFrmConfigure() override;
    std::string ClassName() const override { return "TFrmConfigure"; }

    // Shows the dialog over Text; on OK Text becomes the edit's text. True on OK.
    static bool EditExtensions(std::string& Text);

    TLabel* lblTitle = nullptr;
    TLabel* lblHelp = nullptr;
    TEdit* edExtensions = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;

private:
    std::unique_ptr<Ui::TFrmConfigure> FLayout;
};
