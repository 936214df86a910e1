#pragma once
// The project search directories as a list to add to, edit and delete from.
// The dialog neither reads nor writes settings: its caller hands the list in
// and stores what comes back.
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TFrmProjectsPath;
}

class TFrmProjectsPath : public TForm {
public:
    explicit TFrmProjectsPath(TComponent* Owner);
    ~TFrmProjectsPath() override;
    std::string ClassName() const override { return "TFrmProjectsPath"; }

    // The directories as comma text, one item of lbDirs each.
    std::string Paths() const;
    void SetPaths(const std::string& Value);

    TGroupBox* GroupBox1 = nullptr;
    TListBox* lbDirs = nullptr;
    TButton* btnNew = nullptr;
    TButton* btnEdit = nullptr;
    TButton* btnDelete = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
    TActionList* alMain = nullptr;
    TAction* acDelete = nullptr;
    TAction* acEdit = nullptr;
    TAction* acNew = nullptr;

protected:
    void acDeleteExecute(TObject* Sender);
    void acDeleteUpdate(TObject* Sender);
    void acEditExecute(TObject* Sender);
    void acEditUpdate(TObject* Sender);
    void acNewExecute(TObject* Sender);

private:
    // The button shows the action's caption and enabled state and runs it.
    void Bind(TButton* Button, TAction* Action);
    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& Items);

    std::unique_ptr<Ui::TFrmProjectsPath> FLayout;
    std::vector<std::pair<TAction*, int>> FObservers;
};
