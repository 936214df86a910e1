#pragma once
// The Add Unit picker: the unit finder over compiled units and unit sources,
// listed by unit name, which also takes a typed name that is not listed and
// asks for the uses clause the units go into.
#include "finder/uUnitFinder.h"

#include <memory>
#include <string>

namespace Ui {
class TFrmUnitAdder;
}

class TFrmUnitAdder : public TFrmUnitFinder {
public:
    explicit TFrmUnitAdder(TComponent* Owner);
    ~TFrmUnitAdder() override;
    std::string ClassName() const override { return "TFrmUnitAdder"; }

    // The section selector: 0 interface, 1 implementation, 2 the uses clause of a
    // program or library file (the implementation choice greyed). It lives only
    // in the radio buttons.
    int GetTargetSection() const;
    void SetTargetSection(int Value);
    int TargetSection() const { return GetTargetSection(); }

    TLabel* lblAddTo = nullptr;
    TRadioButton* rbInterface = nullptr;
    TRadioButton* rbImplementation = nullptr;

protected:
    std::string GetCaption() override;
    void GetExtensions(TStringList& List) override;  // scan thread
    bool UseBrowsingPath() override;                 // scan thread
    bool AcceptFreeText() override;
    bool KeepExtension() override;    // scan thread
    void AddExtraEntries() override;  // scan thread

    // With nothing selected, the typed text is the one chosen entry.
    void btnOKClick(TObject* Sender) override;

private:
    std::unique_ptr<Ui::TFrmUnitAdder> FLayout;
};

// The unit name of a chosen entry, a full path or a typed name: its file-name part, less
// its extension when that is one the finder knows (the configured FindExtensions and the
// unit files .pas, .pp, .dcu, letter case aside). So a typed Core.Utils keeps both parts.
std::string ChosenUnitName(const std::string& Entry);
