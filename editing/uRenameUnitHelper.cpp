#include "editing/uRenameUnitHelper.h"

#include "ide/uIDEHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "scanning/uUsesParser.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char* const CommandName = "Rename Unit";

// The hourglass for as long as it lives; the default cursor again on every way out.
class THourGlass {
public:
    THourGlass() { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(crDefault); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

}  // namespace

bool IsFileReadOnly(const std::string& FileName) {
    const int Attr = FileGetAttr(FileName);
    return Attr != -1 && (Attr & faReadOnly) != 0;
}

void ClearReadOnly(const std::string& FileName) {
    const int Attr = FileGetAttr(FileName);
    if (Attr != -1) FileSetAttr(FileName, Attr & ~faReadOnly);
}

TRenameUnitHelper::TRenameUnitHelper(InterfacePtr<IOTAModule> Module) : Module(std::move(Module)) {}

void TRenameUnitHelper::Run() {
    // Taken before the save renames them.
    TStringList List;
    GetModuleFileNames(Module, List);
    const std::string OldFileName = Module->GetFileName();
    if (!Module->Save(true, true)) return;
    const std::string NewFileName = Module->GetFileName();
    // Saved under another name of the same file (a link to its folder, a letter case the file
    // system ignores): nothing was renamed, and deleting would lose the saved code.
    if (SameFile(NewFileName, OldFileName)) return;

    THourGlass HourGlass;
    // The new files are written; the files that name them are saved before the old files go, so
    // that the command stopped at any moment leaves files that name only files that exist. A
    // file not saved keeps the old files.
    if (!CorrectReferences(OldFileName, NewFileName) || !SaveProjectsListing(NewFileName)) return;
    DeleteFiles(List);
    DeleteCompiledUnit(OldFileName);
}

void TRenameUnitHelper::DeleteFiles(const TStringList& List) {
    for (int I = 0; I < List.Count(); ++I) DeleteOldFile(List[I]);
}

bool TRenameUnitHelper::IsSavedFile(const std::string& FileName) {
    TStringList Saved;
    GetModuleFileNames(Module, Saved);
    for (int I = 0; I < Saved.Count(); ++I)
        if (SameFile(FileName, Saved[I])) return true;
    return false;
}

void TRenameUnitHelper::DeleteOldFile(const std::string& FileName) {
    if (IsSavedFile(FileName)) return;
    if (DeleteFile(FileName) || !IsFileReadOnly(FileName)) return;
    switch (Application->MessageBox(Format("File %s is read only. Delete anyway?", {FileName}), CommandName,
                                    MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL:
            Abort();
        case IDYES:
            ClearReadOnly(FileName);
            DeleteFile(FileName);
            break;
        default:
            break;
    }
}

void TRenameUnitHelper::DeleteCompiledUnit(const std::string& FileName) {
    DeleteOldFile(ChangeFileExt(FileName, ".dcu"));
    // Free Pascal's compiled unit, and its object code beside it; an object file alone may be
    // another program's.
    const std::string Ppu = ChangeFileExt(FileName, ".ppu");
    if (!FileExists(Ppu)) return;
    DeleteOldFile(Ppu);
    DeleteOldFile(ChangeFileExt(FileName, ".o"));
}

std::string TRenameUnitHelper::GetUnitName(const std::string& FileName) {
    return ChangeFileExt(ExtractFileName(FileName), "");
}

bool TRenameUnitHelper::CorrectReferences(const std::string& OldFileName, const std::string& NewFileName) {
    const std::string OldName = GetUnitName(OldFileName);
    const std::string NewName = GetUnitName(NewFileName);
    InterfacePtr<IOTAProject> Project = GetActiveProject();
    if (!Project) return true;

    const std::string Question = Format("Unit %s was successfully renamed to %s.", {OldName, NewName}) + "\r" +
                                 Format("Would you like to scan %s files and correct all %s references to %s?",
                                        {GetUnitName(Project->GetFileName()), OldName, NewName});
    if (Application->MessageBox(Question, CommandName, MB_YESNO | MB_ICONQUESTION) != IDYES) return true;

    bool Saved = true;
    // A failure in the project file ends the command; one in a module is reported and passed.
    if (InterfacePtr<IOTASourceEditor> Editor = GetModuleSourceEditor(Project))
        if (ReplaceUnitReference(Editor, OldName, NewName)) Saved = Project->Save(false, false);

    InterfacePtr<IOTAModuleServices> ModuleServices = IDEService<IOTAModuleServices>();
    for (int I = 0; I < Project->GetModuleCount(); ++I) {
        InterfacePtr<IOTAModuleInfo> Info = Project->GetModule(I);
        const std::string FileName = Info->GetFileName();
        if (FileName.empty()) continue;
        try {
            const bool WasOpen = ModuleServices && ModuleServices->FindModule(FileName);
            InterfacePtr<IOTAModule> Opened = Info->OpenModule();
            if (!Opened) continue;
            bool Kept = true;
            if (InterfacePtr<IOTASourceEditor> Editor = GetModuleSourceEditor(Opened))
                if (ReplaceUnitReference(Editor, OldName, NewName)) Kept = Opened->Save(false, false);
            // Opened for the scan alone and saved, it leaves no editor behind; one that could not be
            // saved stays open with its change.
            if (!Kept)
                Saved = false;
            else if (!WasOpen)
                Opened->Close();
        } catch (const std::exception& E) {
            WriteToolMessage(FileName, E.what(), CommandName, 0, 0);
        }
    }
    return Saved;
}

bool TRenameUnitHelper::SaveProjectsListing(const std::string& NewFileName) {
    InterfacePtr<IOTAModuleServices> ModuleServices = IDEService<IOTAModuleServices>();
    if (!ModuleServices) return true;
    bool Saved = true;
    for (int I = 0; I < ModuleServices->GetModuleCount(); ++I) {
        InterfacePtr<IOTAProject> Project = Supports<IOTAProject>(ModuleServices->GetModule(I));
        if (!Project) continue;
        for (int J = 0; J < Project->GetModuleCount(); ++J)
            if (Project->GetModule(J)->GetFileName() == NewFileName) {
                Saved = Project->Save(false, false) && Saved;
                break;
            }
    }
    return Saved;
}

bool TRenameUnitHelper::ReplaceUnitReference(const InterfacePtr<IOTASourceEditor>& SourceEditor,
                                             const std::string& OldName, const std::string& NewName) {
    const std::string Text = ReadEditorText(SourceEditor->CreateReader());
    int32_t Clause = 0, NameEnd = 0;
    const int32_t Position = FindUsedUnit(Text, OldName, Clause, NameEnd);
    std::vector<TTextRange> Replaced;
    if (Position != -1) Replaced.push_back({Position, NameEnd});
    // A file that uses the unit, under its old name or under the new one the IDE already
    // wrote into a project file, names the unit's symbols through it too. Elsewhere the old
    // name followed by a dot is something else.
    if (Position != -1 || FindUsedUnit(Text, NewName, Clause) != -1)
        for (const TTextRange& Reference : FindQualifiedReferences(Text, OldName)) Replaced.push_back(Reference);
    // Renamed in letter case only, a name may already be spelt as the new one: nothing to replace there.
    std::erase_if(Replaced, [&](const TTextRange& Range) {
        return Text.compare(size_t(Range.Start), size_t(Range.End - Range.Start), NewName) == 0;
    });
    if (Replaced.empty()) return false;
    std::sort(Replaced.begin(), Replaced.end(),
              [](const TTextRange& A, const TTextRange& B) { return A.Start < B.Start; });

    std::vector<TOTACharPos> Starts;
    {
        // One writer, one undo step; released before the messages are written.
        InterfacePtr<IOTAEditWriter> Writer = SourceEditor->CreateUndoableWriter();
        for (const TTextRange& Range : Replaced) {
            Writer->CopyTo(Range.Start);
            Starts.push_back(Writer->CurrentPos());
            Writer->DeleteTo(Range.End);
            Writer->Insert(NewName.c_str());
        }
    }
    for (const TOTACharPos& Start : Starts)
        WriteToolMessage(SourceEditor->GetFileName(), Format("Replaced %s with %s", {OldName, NewName}), CommandName,
                         Start.Line, Start.CharIndex + 1);
    Application->ProcessMessages();
    return true;
}
