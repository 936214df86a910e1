/*
 * Holds a module's files as a list of editors, the source first, and carries them through saving,
 * renaming, closing and changes made on disk. A plain save first settles with the user what other
 * programs did to the files, then writes the source. A save under a new name runs in stages: the
 * typed name is completed, the name of each file derived, the set checked, the heading edited, the
 * files written, and only then do the editors take their new names and the IDE hear of it. FIDE is
 * null once the module is detached, so each use of it is guarded.
 */
#include "host/model/Module.h"

#include "host/model/BufferOptions.h"
#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "host/model/PascalScanner.h"
#include "host/model/Project.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"

namespace {

// Files whose heading carries the module's name.
bool HasNamedHeading(const std::string& FileName) {
    std::string Ext = LowerCase(ExtractFileExt(FileName));
    return Ext == ".pas" || Ext == ".pp" || Ext == ".dpr" || Ext == ".dpk" || Ext == ".lpr";
}

// Only the last extension goes: "Core.Utils.pas" gives "Core.Utils", the name its heading carries.
std::string BaseName(const std::string& FileName) { return ChangeFileExt(ExtractFileName(FileName), ""); }

}  // namespace

TModule::TModule(THostIDE* IDE, const std::string& FileName, const std::string& Content, const std::string& FormFile,
                 const std::string& FormContent)
    : FIDE(IDE) {
    auto* Source = new TSourceEditor(this, FileName, Content, IDE ? IDE->BufferOptions() : nullptr);
    FSourceEditor = Source;
    // FEditors owns the editor, and FSourceEditor is a plain pointer to its first entry. The
    // source must stay at index 0, since FileNamesFor and SaveAs pair names with editors by
    // position.
    FEditors.emplace_back(Source);
    if (!FormFile.empty()) FEditors.emplace_back(new TFormEditor(this, FormFile, FormContent));
}

TModule::~TModule() {
    // An editor is reference-counted and may outlive the module through someone's interface
    // pointer; without this it would point back at a destroyed module.
    for (auto& Editor : FEditors) Editor->DetachModule();
}

std::string TModule::GetFileName() { return FSourceEditor->GetFileName(); }

InterfacePtr<IOTAEditor> TModule::GetModuleFileEditor(int Index) {
    if (Index < 0 || Index >= int(FEditors.size())) return nullptr;
    return InterfacePtr<IOTAEditor>(FEditors[Index].get());
}

bool TModule::IsModified() {
    for (auto& Editor : FEditors)
        if (Editor->GetModified()) return true;
    return false;
}

void TModule::ShowEditor(TModuleFileEditor* Editor) {
    if (FIDE) FIDE->SetFrontEditor(Editor);
}

void TModule::Detach() { FIDE = nullptr; }

bool TModule::Save(bool ChangeName, bool ForceSave) {
    // An unmodified module counts as saved without touching the disk, unless ForceSave is set.
    if (!ChangeName) return (!ForceSave && !IsModified()) || SaveFiles();

    const std::string OldName = GetFileName();
    std::string Typed = OldName;
    std::string Refused;
    // A name refused for what it is opens the dialog again with it, so that the user mends it
    // rather than starting over; the same name given again ends the save.
    for (;;) {
        if (!Application->PromptForFileName(Typed, "Save " + ExtractFileName(OldName) + " As", true)) return false;
        if (Trim(Typed).empty()) return false;
        const std::string NewName = ModuleFileName(Typed);
        // The module's own name makes this an ordinary save, with no question about replacing the
        // file and no change to the heading.
        if (NewName == OldName) return SaveFiles();
        if (NewName == Refused) return false;
        const std::vector<std::string> NewNames = FileNamesFor(NewName);
        // A failed write ends the save here; only a name that MaySaveAs turned down, or that the
        // user chose not to overwrite, opens the dialog again.
        if (MaySaveAs(NewNames)) return SaveAs(NewNames);
        Refused = NewName;
    }
}

std::string TModule::ModuleFileName(const std::string& Typed) {
    // A name that its heading carries may be dotted: only the module's own extension ends it, and
    // any other is part of the name. Added before the name is resolved, so that "." stays a name.
    const std::string Extension = ExtractFileExt(GetFileName());
    std::string NewName = Typed;
    // A unit Core.pas typed as "Core.Utils" has the extension ".Utils", not ".pas", and becomes
    // Core.Utils.pas. A text file's name gets the old extension only when it has none, so
    // "notes.md" stays as typed.
    if (HasNamedHeading(GetFileName()) ? !SameText(ExtractFileExt(NewName), Extension)
                                       : ExtractFileExt(NewName).empty())
        NewName += Extension;
    return NormalizeFileName(NewName);
}

std::vector<std::string> TModule::FileNamesFor(const std::string& NewFileName) {
    // The form file and any other file of the module follow the source's new base name.
    std::vector<std::string> NewNames;
    for (auto& Editor : FEditors) NewNames.push_back(ChangeFileExt(NewFileName, ExtractFileExt(Editor->GetFileName())));
    // The loop gave the source its old extension; this puts back the one typed, so notes.txt saved
    // as notes.md does not end up as notes.txt again.
    NewNames[0] = NewFileName;
    return NewNames;
}

bool TModule::Close() {
    if (!FIDE || !ConfirmClose()) return false;
    FIDE->CloseModule(*this);
    return true;
}

bool TModule::ConfirmClose() {
    if (!HasUnsavedWork()) return true;
    int Answer = Application->MessageBox(Format("Save changes to %s?", {GetFileName()}), "Confirm",
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
    // The save is forced because a derived class may report unsaved work while no editor is
    // modified. If it fails, the module stays open.
    return Answer == IDNO || (Answer == IDYES && Save(false, true));
}

namespace {

// What the user is asked about a file changed on disk while the editor holds changes of its own; each answer
// says what it does, and Cancel, the default, loses nothing.
int AskAboutDiskChange(const std::string& FileName, TModule::TDiskCheck When) {
    const bool Saving = When == TModule::TDiskCheck::Saving;
    return Application->MessageBox(
        Format("%s has been changed on disk, and the editor holds changes of its own.\r\r"
               "Yes reloads the file from disk and drops your changes.\r%s\r%s",
               {FileName,
                Saving ? "No saves your text over the file on disk."
                       : "No keeps your text; saving it then writes it over the file on disk.",
                Saving ? "Cancel keeps both and does not save." : "Cancel keeps both and asks again when you save."}),
        "Confirm", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3);
}

}  // namespace

bool TModule::CheckFilesOnDisk(TDiskCheck When) {
    for (auto& Editor : FEditors) {
        std::string Bytes;
        TFileState State;
        switch (Editor->DiskChange(Bytes, State)) {
            case TModuleFileEditor::TDiskChange::None:
                break;
            case TModuleFileEditor::TDiskChange::Gone:
                // A missing file does not stop a save, which goes on to write the source under its
                // name.
                Editor->LostFile();
                break;
            case TModuleFileEditor::TDiskChange::Changed:
                if (!Editor->GetModified()) {
                    Editor->Reload(Bytes, State);
                    break;
                }
                // Putting off holds for one state of the file: when it changes again the state
                // differs, and the question comes back.
                if (When == TDiskCheck::Returning && Editor->IsPutOff(State)) break;
                switch (AskAboutDiskChange(Editor->GetFileName(), When)) {
                    case IDYES:
                        Editor->Reload(Bytes, State);
                        break;
                    case IDNO:
                        // The editor now counts the disk's content as seen, so the next check
                        // finds no change and a save writes the editor's text over it.
                        Editor->NoteDiskContent(State, Bytes);
                        break;
                    default:
                        Editor->PutOffDiskChange(State);
                        if (When == TDiskCheck::Saving) return false;
                        break;
                }
                break;
        }
    }
    return true;
}

bool TModule::SaveFiles() {
    try {
        if (!CheckFilesOnDisk(TDiskCheck::Saving)) return false;
        // Only the source is written: a form editor never reports itself modified, and its bytes
        // are written again only under a new name.
        FSourceEditor->SaveTo(FSourceEditor->GetFileName());
        return true;
    } catch (const Exception& E) {
        Application->ShowException(E);
        return false;
    }
}

bool TModule::SaveAs(const std::vector<std::string>& NewNames) {
    const std::string OldFileName = GetFileName();
    const std::string& NewFileName = NewNames[0];
    TEditText& Text = FSourceEditor->EditText();
    const std::string TextBefore = Text.Text();
    try {
        {
            // Groups the heading's change with whatever BeforeSaveAs edits, so that one Undo takes
            // back both. The scope closes the group before any file is written.
            TUndoGroup Step(Text);
            RenameHeading(NewFileName);
            BeforeSaveAs(NewFileName);
        }
        for (size_t I = 0; I < FEditors.size(); ++I) FEditors[I]->SaveTo(NewNames[I]);
    } catch (const Exception& E) {
        // Undo only when the step changed the text; otherwise it would take back the user's own
        // last edit.
        if (Text.Text() != TextBefore) Text.Undo();
        Application->ShowException(E);
        return false;
    }
    // The editors take their names only after every write succeeded, so a failure leaves the
    // module under its old ones.
    for (size_t I = 0; I < FEditors.size(); ++I) FEditors[I]->SetFileName(NewNames[I]);
    AfterSaveAs();
    // OldFileName was read before the editors were renamed, as GetFileName now answers the new
    // name.
    if (FIDE) FIDE->ModuleRenamed(*this, OldFileName);
    return true;
}

bool TModule::MaySaveAs(const std::vector<std::string>& NewNames) {
    const std::string& NewFileName = NewNames[0];
    auto Refuse = [&](const std::string& Reason) {
        Application->ShowException(Exception(Format("Cannot save as \"%s\": %s", {NewFileName, Reason})));
        return false;
    };
    // "my-unit.pas" is refused here, as "my-unit" could not stand in the heading.
    if (HasNamedHeading(NewFileName) && !IsDottedIdentifier(BaseName(NewFileName)))
        return Refuse(Format("\"%s\" is not a valid Pascal identifier", {BaseName(NewFileName)}));
    // Another name of one of the module's own files overwrites nothing.
    std::string Existing;
    // All names pass the refusals before the user is asked anything, so one question covers the
    // whole set; it names the first file that exists.
    for (size_t I = 0; I < NewNames.size(); ++I) {
        if (FIDE && FIDE->ModuleHoldingFile(NewNames[I], this)) return Refuse("a module of that name is open");
        if (!FileExists(NewNames[I]) || SameFile(NewNames[I], FEditors[I]->GetFileName())) continue;
        if (InterfacePtr<TProject> Project = FIDE ? FIDE->ProjectListingFile(NewNames[I]) : nullptr)
            return Refuse(Format("%s is a module of the project %s",
                                 {ExtractFileName(NewNames[I]), ExtractFileName(Project->GetFileName())}));
        if (Existing.empty()) Existing = NewNames[I];
    }
    return Existing.empty() ||
           Application->MessageBox(Format("%s already exists.\r\nDo you want to replace it?", {Existing}), "Confirm",
                                   MB_YESNO | MB_ICONWARNING) == IDYES;
}

void TModule::RenameHeading(const std::string& NewFileName) {
    if (!HasNamedHeading(NewFileName)) return;
    TSourceHeading Heading = FindSourceHeading(FSourceEditor->Text());
    std::string NewName = BaseName(NewFileName);
    // The comparison minds letter case, so "core" becomes "Core" when the file is saved so. Pos
    // and Len span the whole dotted name: in "unit Core;" saved as Core.Utils.pas, the 4
    // characters at offset 5 are replaced by "Core.Utils".
    if (Heading.Found && Heading.Name.Name != NewName)
        FSourceEditor->Replace(Heading.Name.Pos, Heading.Name.Len, NewName);
}
