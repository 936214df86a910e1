#pragma once
// One directory of the project search list, typed or picked with the folder
// browser; and the browser itself.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>

class QWidget;
namespace Ui {
class TFrmSelectDir;
}

class TFrmSelectDir : public TForm {
public:
    explicit TFrmSelectDir(TComponent* Owner);
    ~TFrmSelectDir() override;
    std::string ClassName() const override { return "TFrmSelectDir"; }

    // The edit's text as it stands: neither trimmed nor checked.
    std::string Directory() const { return edDirectory->Text(); }
    void SetDirectory(const std::string& Value) { edDirectory->SetText(Value); }

    TLabel* Label1 = nullptr;
    TEdit* edDirectory = nullptr;
    TButton* btnBrowse = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;

protected:
    void btnBrowseClick(TObject* Sender);

private:
    std::unique_ptr<Ui::TFrmSelectDir> FLayout;
};

// The browser over the screen's active form, titled "Select a directory" and
// starting at Directory, under the error mode that fails critical errors
// quietly. True and the chosen directory in Directory; false and it unchanged.
bool BrowseForDirectory(std::string& Directory);
// Offers file-system directories only, starting at Directory.
bool ShellBrowseForFolder(const std::string& Title, std::string& Directory, QWidget* OwnerWindow);
