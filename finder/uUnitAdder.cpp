/*
 * Extends the unit finder dialog with a row of two radio buttons for the target section and lets
 * typed text stand in for a list selection. The overrides set what is searched and how it is
 * listed; on OK, typed text joins the chosen paths when no row is selected. ChosenUnitName then
 * reduces either kind of entry, path or typed name, to a unit name.
 */
#include "finder/uUnitAdder.h"

#include "platform/rtl/SysUtils.h"
#include "settings/SettingsStore.h"
#include "ui_UnitAdder.h"

#include <QBoxLayout>
#include <QDialog>

TFrmUnitAdder::TFrmUnitAdder(TComponent* Owner)
    : TFrmUnitFinder(Owner), FLayout(std::make_unique<Ui::TFrmUnitAdder>()) {
    // The row goes between the list and the buttons, which move down below it.
    auto* Row = new QWidget(Window());
    FLayout->setupUi(Row);
    MainLayout()->insertWidget(MainLayout()->count() - 1, Row);
    lblAddTo = new TLabel(this, FLayout->lblAddTo);
    rbInterface = new TRadioButton(this, FLayout->rbInterface);
    rbImplementation = new TRadioButton(this, FLayout->rbImplementation);
    QWidget::setTabOrder(btnCancel->Widget(), FLayout->rbInterface);
    QWidget::setTabOrder(FLayout->rbInterface, FLayout->rbImplementation);

    SetCaption("Add Unit  (Running..)");
    SetConstraints({250, 250});
    SetWidth(306);
    SetHeight(376);
}

TFrmUnitAdder::~TFrmUnitAdder() = default;

// The disabled implementation button itself encodes 2, so it is tested before the checked state,
// which would otherwise read as 0.
int TFrmUnitAdder::GetTargetSection() const {
    if (!rbImplementation->Enabled()) return 2;
    return rbInterface->Checked() ? 0 : 1;
}

// Any value but 2 enables the implementation button again; one outside 0 to 2 leaves the checked
// choice as it was.
void TFrmUnitAdder::SetTargetSection(int Value) {
    rbImplementation->SetEnabled(Value != 2);
    if (Value == 0 || Value == 2)
        rbInterface->SetChecked(true);
    else if (Value == 1)
        rbImplementation->SetChecked(true);
}

std::string TFrmUnitAdder::GetCaption() { return "Add Unit"; }

// Sorted by the scan, so each directory's compiled units are found before its sources.
void TFrmUnitAdder::GetExtensions(TStringList& List) {
    List.Clear();
    List.Add(".pas");
    List.Add(".pp");
    List.Add(".dcu");
    List.Add(".ppu");
}

bool TFrmUnitAdder::UseBrowsingPath() { return false; }
bool TFrmUnitAdder::AcceptFreeText() { return true; }
// Without extensions Foo.dcu and Foo.pas share the display name Foo, and a catalogue lists only
// the first one added.
bool TFrmUnitAdder::KeepExtension() { return false; }
void TFrmUnitAdder::AddExtraEntries() {}

void TFrmUnitAdder::btnOKClick(TObject* Sender) {
    TFrmUnitFinder::btnOKClick(Sender);
    if (lbUnits->SelCount() == 0) FChosenPaths.Add(edUnitName->Text());
}

std::string ChosenUnitName(const std::string& Entry) {
    const std::string Name = ExtractFileName(Entry);
    const std::string Ext = ExtractFileExt(Name);
    if (Ext.empty()) return Name;
    TStringList Known;
    Known.SetCommaText(ReadFindExtensions());
    for (const char* UnitFile : {".pas", ".pp", ".dcu", ".ppu"}) Known.Add(UnitFile);
    // Only the last extension is compared and cut: /src/Core.Utils.PAS gives Core.Utils.
    for (int I = 0; I < Known.Count(); ++I)
        if (SameText(Known[I], Ext)) return ChangeFileExt(Name, "");
    return Name;
}
