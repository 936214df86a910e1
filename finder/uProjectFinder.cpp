#include "finder/uProjectFinder.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "settings/SettingsStore.h"
#include "settings/uFrmProjectsPath.h"

#include "ui_ProjectFinder.h"

#include <QBoxLayout>
#include <QDialog>

TFrmProjectFinder::TFrmProjectFinder(TComponent* Owner)
    : TFrmUnitFinder(Owner), FLayout(std::make_unique<Ui::TFrmProjectFinder>()) {
    // The button goes to the left end of the button row.
    auto* Panel = new QWidget(Window());
    FLayout->setupUi(Panel);
    ButtonLayout()->insertWidget(0, Panel);
    btnPath = new TButton(this, FLayout->btnPath);
    QWidget::setTabOrder(btnCancel->Widget(), FLayout->btnPath);
    QWidget::setTabOrder(FLayout->btnPath, lblFullPath->Widget());
    btnPath->OnClick = Handler(this, &TFrmProjectFinder::btnPathClick);

    SetCaption("Find Project  (Running..)");
    SetWidth(305);
    SetHeight(340);
}

TFrmProjectFinder::~TFrmProjectFinder() = default;

void TFrmProjectFinder::AfterConstruction() {
    LoadSize();
    LoadProjectSearchPath();
    StartScan();
}

std::string TFrmProjectFinder::GetCaption() { return "Find Project"; }

void TFrmProjectFinder::GetExtensions(TStringList& List) {
    List.Clear();
    List.Add(".dpr");
    List.Add(".bpg");
    List.Add(".dpk");
    // Lazarus programs and their project files, which the IDE opens as the project, its packages and groups.
    List.Add(".lpr");
    List.Add(".lpi");
    List.Add(".lpk");
    List.Add(".lpg");
}

// Taken as stored: not made absolute, no macro replaced, nothing dropped.
void TFrmProjectFinder::GetSearchDirs(TStringList& List) {
    List.Clear();
    List.SetCommaText(FProjectSearchPath);
    for (int I = 0; I < List.Count(); ++I) List.Put(I, IncludeTrailingPathDelimiter(List[I]));
}

bool TFrmProjectFinder::SearchSubDirs() { return true; }

void TFrmProjectFinder::btnPathClick(TObject* Sender) {
    TFormPtr<TFrmProjectsPath> Paths = TForm::Create<TFrmProjectsPath>(nullptr);
    Paths->SetPaths(FProjectSearchPath);
    if (Paths->ShowModal() != mrOk) return;
    // The running scan reads the path: it stops before the path changes.
    StopScan();
    FProjectSearchPath = Paths->Paths();
    lbUnits->Clear();
    // Nothing is selected any more, so OK must not stay enabled.
    UpdateOKButton();
    SaveProjectSearchPath();
    StartScan();
}

void TFrmProjectFinder::LoadProjectSearchPath() { ::LoadProjectSearchPath(FProjectSearchPath); }
void TFrmProjectFinder::SaveProjectSearchPath() { ::SaveProjectSearchPath(FProjectSearchPath); }
