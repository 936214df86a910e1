#include "settings/uFrmSelectDir.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Resources.h"
#include "platform/win/ErrorMode.h"
#include "platform/win/FolderBrowser.h"

#include "ui_SelectDir.h"

#include <QFile>

namespace {

constexpr int SSelectADirectory = 65520;

// This module's string of that number; empty when it has none.
std::string LoadStr(int Ident) {
    QFile File(QString::fromStdString(ResourcePath(HInstance, RT_STRING, std::to_string(Ident))));
    if (!File.open(QIODevice::ReadOnly)) return std::string();
    return File.readAll().toStdString();
}

QWidget* WindowOf(TComponent* Component) {
    auto* Form = dynamic_cast<TForm*>(Component);
    return Form ? Form->Window() : nullptr;
}

}  // namespace

TFrmSelectDir::TFrmSelectDir(TComponent* Owner) : TForm(Owner), FLayout(std::make_unique<Ui::TFrmSelectDir>()) {
    FLayout->setupUi(Window());
    Label1 = new TLabel(this, FLayout->Label1);
    edDirectory = new TEdit(this, FLayout->edDirectory);
    btnBrowse = new TButton(this, FLayout->btnBrowse);
    btnOK = new TButton(this, FLayout->btnOK);
    btnCancel = new TButton(this, FLayout->btnCancel);

    SetUpOKCancel(btnOK, btnCancel);
    btnBrowse->OnClick = Handler(this, &TFrmSelectDir::btnBrowseClick);

    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
}

TFrmSelectDir::~TFrmSelectDir() = default;

void TFrmSelectDir::btnBrowseClick(TObject* Sender) {
    std::string Dir = edDirectory->Text();
    if (Dir.empty()) Dir = GetCurrentDir();
    if (!BrowseForDirectory(Dir)) return;
    edDirectory->SetText(Dir);
    // Off the button, so that Enter now presses OK rather than browsing again.
    edDirectory->SetFocus();
}

bool BrowseForDirectory(std::string& Directory) {
    TErrorModeScope ErrorMode(SEM_FAILCRITICALERRORS);
    QWidget* Owner = WindowOf(Screen ? Screen->ActiveForm() : nullptr);
    if (!Owner && Application) Owner = WindowOf(Application->MainForm());
    return ShellBrowseForFolder(LoadStr(SSelectADirectory), Directory, Owner);
}

// The directory given is where the chooser starts, which is all the shell
// browser's selection callback did.
bool ShellBrowseForFolder(const std::string& Title, std::string& Directory, QWidget* OwnerWindow) {
    return BrowseForFolder(Title, Directory, OwnerWindow);
}
