/*
 * Finds a unit's source file from its name alone. The project's own modules are asked first;
 * failing that, the search folders are joined into one semicolon-separated list, split into full
 * paths and read in order until one holds a matching file. Nothing is kept between calls, so each
 * search sees the options and the disk as they are then.
 */
#include "host/model/UnitSearch.h"

#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::string Option(IOTAEnvironmentOptions* Options, const char* Name) {
    return Options ? Options->GetOptionValue(Name) : "";
}

// A file of the unit in Dir: the name as written if it is there, else any letter case of it.
std::string UnitFileIn(const std::string& Dir, const std::string& UnitName) {
    TDirectoryReader Reader;
    if (!Reader.Read(Dir)) return "";
    // The extension is the outer loop, so it outranks letter case: for SysUtils, a sysutils.pas is
    // taken before an exact SysUtils.pp.
    for (const std::string& Extension : UnitSourceExtensions) {
        const std::string Wanted = UnitName + Extension;
        std::string Found;
        for (size_t I = 0; I < Reader.Count(); ++I) {
            if (Reader.IsDirectory(I) || Reader.IsSystem(I)) continue;
            const std::string Name(Reader.Name(I));
            if (Name == Wanted) return IncludeTrailingPathDelimiter(Dir) + Name;
            // The scan goes on after an inexact match, as the exact name may still follow.
            if (Found.empty() && SameText(Name, Wanted)) Found = IncludeTrailingPathDelimiter(Dir) + Name;
        }
        if (!Found.empty()) return Found;
    }
    return "";
}

}  // namespace

std::vector<std::string> UnitSearchFolders(THostIDE& IDE, IOTAProject& Project) {
    const std::string Dir = ExtractFileDir(Project.GetFileName());
    InterfacePtr<IOTAEnvironmentOptions> Environment = IDE.GetEnvironmentOptions();
    InterfacePtr<IOTAProjectOptions> Options = Project.GetProjectOptions();
    std::string Path = Dir + ";" + Option(Environment.get(), "LibraryPath") + ";" +
                       Option(Environment.get(), "BrowsingPath") + ";" +
                       (Options ? Options->GetOptionValue("UnitDir") : "");
    Path = StringReplace(Path, "$(BDS)", IDE.RootDir(), rfReplaceAll | rfIgnoreCase);
    std::vector<std::string> Folders;
    // From may equal the size, which gives an empty last part. For "a;;b" the parts start at 0, 2
    // and 3, and the second is dropped.
    for (size_t From = 0; From <= Path.size();) {
        size_t To = Path.find(';', From);
        if (To == std::string::npos) To = Path.size();
        // Blanks belong to the part, as Find Unit takes them: only empty parts are dropped.
        if (To > From) Folders.push_back(ResolveProjectPath(Dir, Path.substr(From, To - From)));
        From = To + 1;
    }
    return Folders;
}

std::string FindUnitFile(THostIDE& IDE, IOTAProject& Project, const std::string& UnitName) {
    if (UnitName.empty()) return "";
    for (int I = 0; I < Project.GetModuleCount(); ++I) {
        InterfacePtr<IOTAModuleInfo> Module = Project.GetModule(I);
        // A module without a file name is passed over, leaving later modules and then the folders
        // to supply the file.
        if (Module && !Module->GetFileName().empty() && SameText(Module->GetName(), UnitName))
            return Module->GetFileName();
    }
    for (const std::string& Folder : UnitSearchFolders(IDE, Project))
        if (std::string File = UnitFileIn(Folder, UnitName); !File.empty()) return File;
    return "";
}
