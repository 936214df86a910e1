#include "host/ui/CompileSearch.h"

#include "host/ui/DefaultPaths.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>

namespace {

// Separators collapsed, "." and ".." taken out, no trailing separator but the root's.
std::string CleanPath(const std::string& Path) {
    if (Path.empty()) return Path;
    std::string Clean = std::filesystem::path(Path).lexically_normal().string();
    while (Clean.size() > 1 && Clean.back() == '/') Clean.pop_back();
    return Clean;
}

std::string Trimmed(const std::string& Text) {
    const size_t First = Text.find_first_not_of(" \t\n\v\f\r");
    return First == std::string::npos ? std::string()
                                      : Text.substr(First, Text.find_last_not_of(" \t\n\v\f\r") - First + 1);
}

// The parts of Path, "$(BDS)" replaced by RootDir, each taken from BaseDir when relative.
std::vector<std::string> PathParts(const std::string& Path, const std::string& RootDir, const std::string& BaseDir) {
    std::vector<std::string> Dirs;
    const std::string Expanded = StringReplace(Path, "$(BDS)", RootDir, rfReplaceAll | rfIgnoreCase);
    for (size_t From = 0; From <= Expanded.size();) {
        const size_t To = std::min(Expanded.find(';', From), Expanded.size());
        const std::string Part = Trimmed(Expanded.substr(From, To - From));
        if (To > From) Dirs.push_back(CleanPath(!Part.empty() && Part[0] == '/' ? Part : BaseDir + "/" + Part));
        From = To + 1;
    }
    return Dirs;
}

}  // namespace

std::vector<std::string> CompileSearchDirs(const std::string& ProjectFile, const std::string& UnitDir,
                                           const std::string& LibraryPath, const std::string& RootDir) {
    const std::string ProjectDir =
        ProjectFile.empty() ? GetCurrentDir() : CleanPath(ExtractFileDir(ExpandFileName(ProjectFile)));
    // The project's folder first: the compiler no longer runs there, and its
    // sources' include files and units are looked for there as they were.
    std::vector<std::string> Dirs;
    if (!ProjectFile.empty()) {
        Dirs.push_back(ProjectDir);
        for (const std::string& Dir : PathParts(UnitDir, RootDir, ProjectDir)) Dirs.push_back(Dir);
    }
    // The compiler has Free Pascal's own units compiled; their sources on the
    // library path (for Find Unit) would make it compile them again, and fail.
    const std::string FpcSources = std::string(FreePascalSourceFolder) + '/';
    for (const std::string& Dir : PathParts(LibraryPath, RootDir, ProjectDir))
        if ((Dir + '/').rfind(FpcSources, 0) != 0) Dirs.push_back(Dir);
    std::vector<std::string> Once;
    for (const std::string& Dir : Dirs)
        if (std::find(Once.begin(), Once.end(), Dir) == Once.end()) Once.push_back(Dir);
    return Once;
}

TCompileSearch ReadCompileSearch(const TFpcOptions& Options) {
    TCompileSearch Search;
    Search.Config = ReadFpcConfig(Options);
    Search.Places = UnitSearchPlaces(Search.Config, Options.CurrentDir, Options.MainDir);
    return Search;
}

TCompileSearch NoProjectCompileSearch(const TFpcTarget& Target, const std::string& LibraryPath,
                                      const std::string& RootDir) {
    TFpcOptions Options;
    Options.Target = Target;
    for (const std::string& Dir : CompileSearchDirs("", "", LibraryPath, RootDir))
        Options.Arguments.push_back("-Fu" + Dir);
    Options.CurrentDir = CompileFolder(GetCurrentDir());
    return ReadCompileSearch(Options);
}

std::string CompileFolder(const std::string& Dir) { return CleanPath(Dir) + '/'; }
