#include "host/model/LazarusProject.h"

#include "host/model/FileIO.h"
#include "host/model/HostPaths.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"

#include <algorithm>

TLazarusProject::TLazarusProject(THostIDE* IDE, const std::string& FileName, const std::string& Content)
    : TProject(IDE, FileName, Content), FPackage(SameText(ExtractFileExt(FileName), ".lpk")) {
    ReadProjectFile();
}

std::string TLazarusProject::ChangeOptionsFileName(const std::string& ProjectFile) {
    return FPackage ? ProjectFile : ChangeFileExt(ProjectFile, ".lpi");
}

void TLazarusProject::ReadProjectFile() {
    TLazarusProjectFile File;
    // Without its .lpi a program is a project of its entries; an .lpi that cannot be read is said.
    if (FPackage || FileExists(OptionsFileName())) {
        try {
            File = ParseLazarusProjectFile(FPackage ? SourceEditor().Text() : ReadFileBytes(OptionsFileName()));
            if (!File.Read)
                throw Exception(
                    Format("Cannot read project file \"%s\". At %s. Its units and unit folders are left out",
                           {OptionsFileName(), File.Error}));
        } catch (const Exception& E) {
            Application->ShowException(E);
        }
    }
    // The session file, where the project keeps it beside, holds the mode the user chose last.
    std::string Session;
    if (TryReadFileBytes(ChangeFileExt(OptionsFileName(), ".lps"), Session))
        if (TLazarusProjectFile SessionFile = ParseLazarusProjectFile(Session); !SessionFile.ActiveMode.empty())
            File.ActiveMode = SessionFile.ActiveMode;
    // The .lpi also remembers files once opened with the project and files since deleted; looked at
    // here, once, and not whenever the program's text changes.
    const std::string Dir = ExtractFileDir(GetFileName());
    std::erase_if(File.Units, [&](const TLazarusUnit& Unit) {
        return Unit.FileName.empty() || !Unit.PartOfProject || !FileExists(ResolveProjectPath(Dir, Unit.FileName));
    });
    std::vector<TLazarusPackage> Packages;
    if (!File.RequiredPackages.empty())
        Packages = RequiredLazarusPackages(File.RequiredPackages, DefaultLazarusPackagePlaces());
    {
        std::lock_guard Lock(FLock);
        FProjectFile = std::move(File);
        FPackages = std::move(Packages);
    }
    ReadEntries();
}

void TLazarusProject::AfterSaveAs() {
    TProject::AfterSaveAs();
    ReadProjectFile();
}

void TLazarusProject::AddListedModules(std::vector<InterfacePtr<TModuleInfo>>& Entries) {
    // A package's text is XML: whatever Pascal entries were read from it are none.
    if (FPackage) Entries.clear();
    const std::string Dir = ExtractFileDir(GetFileName());
    std::lock_guard Lock(FLock);
    for (const TLazarusUnit& Unit : FProjectFile.Units) {
        const std::string FileName = ResolveProjectPath(Dir, Unit.FileName);
        if (FileName == GetFileName()) continue;
        if (std::any_of(Entries.begin(), Entries.end(), [&](const auto& E) { return E->GetFileName() == FileName; }))
            continue;
        const std::string Name = Unit.UnitName.empty() ? ChangeFileExt(ExtractFileName(FileName), "") : Unit.UnitName;
        InterfacePtr<TModuleInfo> Info(new TModuleInfo(IDE(), Name, FileName));
        // The program's `uses Utils` is this unit: one entry, with its file, where the program names it.
        auto Named = std::find_if(Entries.begin(), Entries.end(), [&](const auto& E) {
            return E->GetFileName().empty() && SameText(E->GetName(), Name);
        });
        if (Named != Entries.end())
            *Named = Info;
        else
            Entries.push_back(Info);
    }
}

std::string TLazarusProject::GetOptionValue(const std::string& Name) {
    const bool Folders = SameText(Name, "UnitDir"), Packages = SameText(Name, "UnitDirPackages");
    if (!Folders && !Packages) return "";
    std::vector<std::pair<std::string, std::string>> Parts;  // folder, package
    const auto Add = [&](const std::string& Folder, const std::string& Package) {
        if (std::none_of(Parts.begin(), Parts.end(), [&](const auto& P) { return P.first == Folder; }))
            Parts.emplace_back(Folder, Package);
    };
    {
        std::lock_guard Lock(FLock);
        const std::string OtherUnitFiles = ActiveOtherUnitFiles(FProjectFile, FProjectFile.ActiveMode);
        for (const std::string& Folder : LazarusUnitFolders(OtherUnitFiles, ExtractFileDir(GetFileName())))
            Add(Folder, "");
        for (const TLazarusPackage& Package : FPackages)
            for (const std::string& Folder : Package.UnitFolders) Add(Folder, Package.Name);
    }
    std::string Value;
    for (size_t I = 0; I < Parts.size(); ++I) Value += (I ? ";" : "") + (Folders ? Parts[I].first : Parts[I].second);
    return Value;
}

void TLazarusProject::SetOptionValue(const std::string& Name, const std::string& Value) {
    throw Exception(Format("Cannot set %s: the options of %s are kept in %s",
                           {Name, ExtractFileName(GetFileName()), ExtractFileName(OptionsFileName())}));
}

void TLazarusProject::ModuleFileRenamed(const std::string& OldFileName, const std::string& NewFileName) {
    if (!FPackage) TProject::ModuleFileRenamed(OldFileName, NewFileName);
    std::string Content;
    if (FPackage)
        Content = SourceEditor().Text();
    else if (!TryReadFileBytes(OptionsFileName(), Content))
        return;
    const std::string Old = Content;
    const std::string Dir = ExtractFileDir(GetFileName());
    const bool Renamed = RenameLazarusUnit(
        Content, [&](const std::string& Reference) { return ResolveProjectPath(Dir, Reference) == OldFileName; },
        RelativePath(Dir, NewFileName), ChangeFileExt(ExtractFileName(NewFileName), ""));
    if (!Renamed) return;
    if (FPackage) {
        // The package is this module's own text: changed in the editor, one undo step, saved as the user saves.
        size_t Begin = 0, OldEnd = Old.size(), NewEnd = Content.size();
        while (Begin < OldEnd && Begin < NewEnd && Old[Begin] == Content[Begin]) ++Begin;
        while (OldEnd > Begin && NewEnd > Begin && Old[OldEnd - 1] == Content[NewEnd - 1]) --OldEnd, --NewEnd;
        TUndoGroup Step(SourceEditor().EditText());
        SourceEditor().Replace(int(Begin), int(OldEnd - Begin), Content.substr(Begin, NewEnd - Begin));
    } else {
        WriteFileBytes(OptionsFileName(), Content);
    }
    ReadProjectFile();
}

std::string LazarusProgramFile(const std::string& FileName) {
    if (!SameText(ExtractFileExt(FileName), ".lpi")) return FileName;
    const std::string Beside = ChangeFileExt(FileName, ".lpr");
    if (FileExists(Beside)) return Beside;
    std::string Content;
    if (!TryReadFileBytes(FileName, Content)) return Beside;
    const TLazarusProjectFile File = ParseLazarusProjectFile(Content);
    const std::string Dir = ExtractFileDir(FileName);
    // The main unit may be any Pascal source (a .pas or .pp program of the same name, as in many of
    // Lazarus's own examples).
    if (File.MainUnit >= 0 && size_t(File.MainUnit) < File.Units.size()) {
        const std::string Main = ResolveProjectPath(Dir, File.Units[File.MainUnit].FileName);
        if (IsLazarusMainUnit(Main)) return Main;
    }
    for (const TLazarusUnit& Unit : File.Units)
        if (SameText(ExtractFileExt(Unit.FileName), ".lpr")) return ResolveProjectPath(Dir, Unit.FileName);
    return Beside;
}

bool IsLazarusMainUnit(const std::string& FileName) {
    const std::string Ext = LowerCase(ExtractFileExt(FileName));
    if (Ext == ".lpr") return true;
    if (Ext != ".pas" && Ext != ".pp") return false;
    // Its project file is named after it, as TLazarusProject finds it.
    const std::string Lpi = ChangeFileExt(FileName, ".lpi");
    std::string Content;
    if (!TryReadFileBytes(Lpi, Content)) return false;
    const TLazarusProjectFile File = ParseLazarusProjectFile(Content);
    return File.MainUnit >= 0 && size_t(File.MainUnit) < File.Units.size() &&
           ResolveProjectPath(ExtractFileDir(Lpi), File.Units[File.MainUnit].FileName) == FileName;
}
