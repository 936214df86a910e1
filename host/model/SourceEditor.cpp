#include "host/model/SourceEditor.h"

#include "host/model/EditReader.h"
#include "host/model/EditView.h"
#include "host/model/EditWriter.h"
#include "host/model/FileIO.h"

TSourceEditor::TSourceEditor(TModule* Module, std::string FileName, const std::string& FileContent,
                             InterfacePtr<IOTABufferOptions> Options)
    : TModuleFileEditor(Module, std::move(FileName)),
      FText(std::make_shared<TEditText>(ConvertLineEnds(FileContent, TLineEndStyle::CRLF))),
      FFileLineEnds(DetectLineEndStyle(FileContent)),
      FOptions(std::move(Options)),
      FView(new TEditView(this, FText)) {}

TSourceEditor::~TSourceEditor() { FView->DetachEditor(); }

InterfacePtr<IOTAEditReader> TSourceEditor::CreateReader() {
    return InterfacePtr<IOTAEditReader>(new TEditReader(FText));
}

InterfacePtr<IOTAEditWriter> TSourceEditor::CreateUndoableWriter() {
    return InterfacePtr<IOTAEditWriter>(new TEditWriter(FText));
}

InterfacePtr<IOTAEditView> TSourceEditor::GetEditView(int Index) {
    return Index == 0 ? InterfacePtr<IOTAEditView>(FView) : nullptr;
}

InterfacePtr<IOTAEditView> TSourceEditor::GetTopView() { return FView; }

void TSourceEditor::SaveTo(const std::string& FileName) {
    WriteFileBytes(FileName, ConvertLineEnds(FText->Text(), FFileLineEnds));
    FText->MarkSaved();
}
