/*
 * Tells changes made on disk by other programs apart from the editor's own reads and writes.
 * Opening, saving and reloading a form file each record the file's state and a hash of its bytes
 * through NoteDiskContent, and DiskChange measures the file against that record. FLock guards the
 * file name alone.
 */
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

namespace {
size_t HashOf(const std::string& Bytes) { return std::hash<std::string_view>{}(Bytes); }
}  // namespace

void TModuleFileEditor::NoteDiskContent(const TFileState& State, const std::string& Bytes) {
    FDiskState = State;
    FDiskHash = HashOf(Bytes);
}

// WriteFileBytes runs before anything is recorded, so a write that raises leaves the old record
// standing.
void TModuleFileEditor::WriteFile(const std::string& FileName, const std::string& Bytes) {
    NoteDiskContent(WriteFileBytes(FileName, Bytes), Bytes);
}

TModuleFileEditor::TDiskChange TModuleFileEditor::DiskChange(std::string& Bytes, TFileState& State) {
    const std::string FileName = GetFileName();
    // An equal state settles it without reading the file.
    if (FileStateOf(FileName) == FDiskState) return TDiskChange::None;
    if (!TryReadFileBytes(FileName, Bytes, &State)) {
        // Seen once: the editor does not hear of the same loss again.
        NoteDiskContent(FileStateOf(FileName), "");
        return TDiskChange::Gone;
    }
    if (HashOf(Bytes) == FDiskHash || Bytes == FileBytes()) {
        NoteDiskContent(State, Bytes);
        return TDiskChange::None;
    }
    // Nothing is recorded here, so the change is reported again until a reload or a write notes
    // the new content.
    return TDiskChange::Changed;
}

TFormEditor::TFormEditor(TModule* Module, std::string FileName, std::string Content)
    : TModuleFileEditor(Module, std::move(FileName)), FContent(std::move(Content)) {
    // FileName has been moved from by now, so the name comes from the base.
    NoteDiskContent(FileStateOf(GetFileName()), FContent);
}

void TFormEditor::SaveTo(const std::string& FileName) { WriteFile(FileName, FContent); }

void TFormEditor::Reload(const std::string& Bytes, const TFileState& State) {
    FContent = Bytes;
    NoteDiskContent(State, Bytes);
}
