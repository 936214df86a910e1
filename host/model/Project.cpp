/*
 * Derives a project's module list from its source text and keeps the references in that text right
 * when files move. The text is the master: an observer runs ReadEntries after a change, so
 * renaming a module only edits the text. The list is swapped and read under FEntriesLock, while
 * option values are not cached but go to the options file under FOptionsLock.
 */
#include "host/model/Project.h"

#include "host/model/FileIO.h"
#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "host/model/IniFile.h"
#include "host/model/ProjectSource.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

constexpr const char* OptionsSection = "Directories";

class TProjectOptions : public TInterfacedObject, public virtual IOTAProjectOptions {
public:
    // The project is held through an InterfacePtr, so an options object still in use keeps it
    // alive.
    explicit TProjectOptions(TProject* Project) : FProject(Project) {}
    std::string GetOptionValue(const std::string& Name) override { return FProject->GetOptionValue(Name); }
    void SetOptionValue(const std::string& Name, const std::string& Value) override {
        FProject->SetOptionValue(Name, Value);
    }

private:
    InterfacePtr<TProject> FProject;
};

}  // namespace

TModuleInfo::TModuleInfo(THostIDE* IDE, std::string Name, std::string FileName)
    : FIDE(IDE), FName(std::move(Name)), FFileName(std::move(FileName)) {}

InterfacePtr<IOTAModule> TModuleInfo::OpenModule() {
    if (FFileName.empty()) return nullptr;
    // Without an IDE no opening is tried, and the caller gets the same exception as for a file
    // that fails to open.
    InterfacePtr<TModule> Module = FIDE ? FIDE->OpenModule(FFileName) : nullptr;
    if (!Module) throw Exception(Format("Cannot open file \"%s\"", {FFileName}));
    return InterfacePtr<IOTAModule>(Module.get());
}

TProject::TProject(THostIDE* IDE, const std::string& FileName, const std::string& Content)
    : TModule(IDE, FileName, Content) {
    // During construction AddListedModules resolves to TProject's own empty version; an override
    // adds its modules only from a later ReadEntries on.
    ReadEntries();
    FTextObserver = SourceEditor().EditText().AddObserver([this](const TTextChange&) { ReadEntries(); });
}

// The observer captured a bare this, so it must be gone before the project is.
TProject::~TProject() { SourceEditor().EditText().RemoveObserver(FTextObserver); }

void TProject::Detach() {
    TModule::Detach();
    ReadEntries();  // entries that no longer open anything
}

void TProject::ReadEntries() {
    const std::string Dir = ExtractFileDir(GetFileName());
    std::vector<InterfacePtr<TModuleInfo>> Entries;
    for (const TProjectEntry& Entry : ParseProjectEntries(SourceEditor().Text())) {
        std::string FileName = Entry.HasPath ? ResolveProjectPath(Dir, Entry.Path) : "";
        Entries.emplace_back(new TModuleInfo(IDE(), Entry.Name.Name, FileName));
    }
    AddListedModules(Entries);
    // Parsing is done by now, so other threads wait only for the swap. Entries is declared before
    // Lock and therefore destroyed after it: the old entries are released with the mutex already
    // free.
    std::lock_guard Lock(FEntriesLock);
    FEntries.swap(Entries);
}

int TProject::GetModuleCount() {
    std::lock_guard Lock(FEntriesLock);
    return int(FEntries.size());
}

InterfacePtr<IOTAModuleInfo> TProject::GetModule(int Index) {
    std::lock_guard Lock(FEntriesLock);
    if (Index < 0 || Index >= int(FEntries.size())) return nullptr;
    // The reference is taken under the lock, so the entry outlives a reread that drops it from the
    // list.
    return InterfacePtr<IOTAModuleInfo>(FEntries[Index].get());
}

InterfacePtr<IOTAProjectOptions> TProject::GetProjectOptions() {
    return InterfacePtr<IOTAProjectOptions>(new TProjectOptions(this));
}

std::string TProject::ChangeOptionsFileName(const std::string& ProjectFile) {
    return ChangeFileExt(ProjectFile, ".dof");
}

std::string TProject::GetOptionValue(const std::string& Name) {
    std::lock_guard Lock(FOptionsLock);
    return ReadIniValue(OptionsFileName(), OptionsSection, Name);
}

void TProject::SetOptionValue(const std::string& Name, const std::string& Value) {
    std::lock_guard Lock(FOptionsLock);
    WriteIniValue(OptionsFileName(), OptionsSection, Name, Value);
}

std::string TProject::QuotedReference(const std::string& Dir, const std::string& FileName,
                                      const std::string& OldReference) {
    // The old reference only decides the separator: for sub/It's.pas, an old reference with a
    // backslash gives 'sub\It''s.pas', with the inner quote doubled for Pascal.
    std::string Reference = RelativePath(Dir, FileName);
    if (OldReference.find('\\') != std::string::npos) std::replace(Reference.begin(), Reference.end(), '/', '\\');
    return "'" + StringReplace(Reference, "'", "''", rfReplaceAll) + "'";
}

void TProject::ModuleFileRenamed(const std::string& OldFileName, const std::string& NewFileName) {
    const std::string Dir = ExtractFileDir(GetFileName());
    const std::string NewUnitName = ChangeFileExt(ExtractFileName(NewFileName), "");
    // A local parse is used because FEntries holds no text offsets.
    std::vector<TProjectEntry> Entries = ParseProjectEntries(SourceEditor().Text());
    TUndoGroup Step(SourceEditor().EditText());
    // From the end backwards, so that the offsets still to be used hold.
    for (auto Entry = Entries.rbegin(); Entry != Entries.rend(); ++Entry) {
        if (!Entry->HasPath || ResolveProjectPath(Dir, Entry->Path) != OldFileName) continue;
        // The path goes first as it stands behind the name. In `Unit1 in 'Unit1.pas'` it starts at
        // 9; writing MainForm over Unit1 first would push it to 12.
        SourceEditor().Replace(Entry->PathPos, Entry->PathLen, QuotedReference(Dir, NewFileName, Entry->Path));
        SourceEditor().Replace(Entry->Name.Pos, Entry->Name.Len, NewUnitName);
    }
}

// GetFileName still answers the old name here, so a reread set off by these edits resolves against
// the old directory; AfterSaveAs reads the entries again for the new one.
void TProject::BeforeSaveAs(const std::string& NewFileName) {
    const std::string OldDir = ExtractFileDir(GetFileName());
    const std::string NewDir = ExtractFileDir(NewFileName);
    if (OldDir != NewDir) {
        std::vector<TProjectEntry> Entries = ParseProjectEntries(SourceEditor().Text());
        for (auto Entry = Entries.rbegin(); Entry != Entries.rend(); ++Entry) {
            if (!Entry->HasPath) continue;
            // The files stay where they are and only the view of them changes: U.pas of a project
            // moving from /w/a to /w/b becomes ../a/U.pas.
            std::string FileName = ResolveProjectPath(OldDir, Entry->Path);
            SourceEditor().Replace(Entry->PathPos, Entry->PathLen, QuotedReference(NewDir, FileName, Entry->Path));
        }
    }
    std::string Options;
    // A project whose options file cannot be read is saved without one.
    if (TryReadFileBytes(OptionsFileName(), Options)) WriteFileBytes(ChangeOptionsFileName(NewFileName), Options);
}
