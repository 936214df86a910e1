/*
 * Joins a file on disk to one shared edit buffer. The readers, the writers and the view are handed
 * the same buffer, so an edit through one shows in the others, while disk bytes pass through a
 * line end conversion on the way in and out.
 */
#include "host/model/SourceEditor.h"

#include "host/model/EditReader.h"
#include "host/model/EditView.h"
#include "host/model/EditWriter.h"

TSourceEditor::TSourceEditor(TModule* Module, std::string FileName, const std::string& FileContent,
                             InterfacePtr<IOTABufferOptions> Options)
    : TModuleFileEditor(Module, std::move(FileName)),
      FText(std::make_shared<TEditText>(ConvertLineEnds(FileContent, TLineEndStyle::CRLF))),
      FFileLineEnds(DetectLineEndStyle(FileContent)),
      FOptions(std::move(Options)),
      FView(new TEditView(this, FText)) {
    NoteDiskContent(FileStateOf(GetFileName()), FileContent);
}

// The view is reference counted and may outlive the editor, so it has to let go of its pointer
// here.
TSourceEditor::~TSourceEditor() { FView->DetachEditor(); }

InterfacePtr<IOTAEditReader> TSourceEditor::CreateReader() {
    return InterfacePtr<IOTAEditReader>(new TEditReader(FText));
}

InterfacePtr<IOTAEditWriter> TSourceEditor::CreateUndoableWriter() {
    return InterfacePtr<IOTAEditWriter>(new TEditWriter(FText));
}

InterfacePtr<IOTAEditView> TSourceEditor::GetTopView() { return FView; }

std::string TSourceEditor::FileBytes() { return ConvertLineEnds(FText->Text(), FFileLineEnds); }

void TSourceEditor::SaveTo(const std::string& FileName) {
    WriteFile(FileName, FileBytes());
    // Comes after the write, so that a write that throws leaves the buffer modified.
    FText->MarkSaved();
    FLostFile = false;
}

void TSourceEditor::Reload(const std::string& Bytes, const TFileState& State) {
    // A file without a line break tells nothing of its style.
    if (Bytes.find_first_of("\r\n") != std::string::npos) FFileLineEnds = DetectLineEndStyle(Bytes);
    FText->Replace(0, FText->Length(), ConvertLineEnds(Bytes, TLineEndStyle::CRLF));
    // The replacement above is itself an edit, so the saved mark has to follow it.
    FText->MarkSaved();
    FLostFile = false;
    NoteDiskContent(State, Bytes);
}
