#include "host/model/ModuleFileEditor.h"

#include "host/model/FileIO.h"
#include "host/model/Module.h"

TModuleFileEditor::TModuleFileEditor(TModule* Module, std::string FileName)
    : FModule(Module), FFileName(std::move(FileName)) {}

std::string TModuleFileEditor::GetFileName() {
    std::lock_guard Lock(FLock);
    return FFileName;
}

void TModuleFileEditor::SetFileName(const std::string& FileName) {
    std::lock_guard Lock(FLock);
    FFileName = FileName;
}

InterfacePtr<IOTAModule> TModuleFileEditor::GetModule() { return InterfacePtr<IOTAModule>(FModule); }

void TModuleFileEditor::Show() {
    if (FModule) FModule->ShowEditor(this);
}

TFormEditor::TFormEditor(TModule* Module, std::string FileName, std::string Content)
    : TModuleFileEditor(Module, std::move(FileName)), FContent(std::move(Content)) {}

void TFormEditor::SaveTo(const std::string& FileName) { WriteFileBytes(FileName, FContent); }
