#pragma once
// The Find Project picker: the unit finder over project, package and project
// group files (Lazarus programs and project files too) under the directories the user keeps, searched with all their
// subdirectories. "&Path..." edits the directories and scans them at once.
#include "finder/uUnitFinder.h"

#include <memory>
#include <string>

namespace Ui {
class TFrmProjectFinder;
}

class TFrmProjectFinder : public TFrmUnitFinder {
public:
    explicit TFrmProjectFinder(TComponent* Owner);
    ~TFrmProjectFinder() override;
    std::string ClassName() const override { return "TFrmProjectFinder"; }

    // LoadSize, LoadProjectSearchPath, then the first scan, which reads the path.
    void AfterConstruction() override;

    TButton* btnPath = nullptr;

protected:
    std::string GetCaption() override;
    void GetExtensions(TStringList& List) override;  // scan thread
    void GetSearchDirs(TStringList& List) override;  // scan thread
    bool SearchSubDirs() override;                   // scan thread

    // On OK in the paths dialog: saves the new directories and scans them.
    void btnPathClick(TObject* Sender);
    void LoadProjectSearchPath();
    // Raises ERegistryException when the settings key cannot be written.
    void SaveProjectSearchPath();

    // Comma text; read by the scan thread only while no one writes it (a new
    // scan starts after the old one has stopped).
    std::string FProjectSearchPath;

private:
    std::unique_ptr<Ui::TFrmProjectFinder> FLayout;
};
