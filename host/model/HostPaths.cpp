/*
 * Brings file names into the one absolute form that can be compared as text, and derives relative
 * names from it. Resolving and relating both go through NormalizeFileName, so their results do not
 * depend on how a name was spelled.
 */
#include "host/model/HostPaths.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <vector>

namespace {

// Empty parts are dropped: "/a//b/" gives "a" and "b".
std::vector<std::string> SplitPath(const std::string& Path) {
    std::vector<std::string> Parts;
    size_t Start = 0;
    while (Start <= Path.size()) {
        size_t End = Path.find('/', Start);
        if (End == std::string::npos) End = Path.size();
        if (End > Start) Parts.push_back(Path.substr(Start, End - Start));
        Start = End + 1;
    }
    return Parts;
}

}  // namespace

std::string NormalizeFileName(const std::string& FileName) {
    return FileName.empty() ? FileName : ExcludeTrailingPathDelimiter(ExpandFileName(FileName));
}

std::string ResolveProjectPath(const std::string& ProjectDir, const std::string& Reference) {
    std::string Path = Reference;
    std::replace(Path.begin(), Path.end(), '\\', '/');
    // Tested after the replacement, so a reference starting with '\' counts as absolute too.
    if (Path.empty() || Path[0] != '/') Path = IncludeTrailingPathDelimiter(ProjectDir) + Path;
    return NormalizeFileName(Path);
}

std::string RelativePath(const std::string& FromDir, const std::string& Target) {
    std::vector<std::string> From = SplitPath(NormalizeFileName(FromDir));
    std::vector<std::string> To = SplitPath(NormalizeFileName(Target));
    // The last part of Target is never counted as common, so the result is never empty for a named
    // file. From "/p/src" to "/p/lib/A.pas" one part is shared, which gives "../lib/A.pas".
    size_t Common = 0;
    while (Common < From.size() && Common + 1 < To.size() && From[Common] == To[Common]) ++Common;
    std::string Result;
    for (size_t I = Common; I < From.size(); ++I) Result += "../";
    for (size_t I = Common; I < To.size(); ++I) Result += (I > Common ? "/" : "") + To[I];
    return Result;
}

std::string ExecutableRootDir() {
    const std::string Exe = ExecutableFileName();
    // Without a known executable, the folder above the current directory stands in.
    if (Exe.empty()) return ExcludeTrailingPathDelimiter(ExtractFileDir(GetCurrentDir()));
    return ExcludeTrailingPathDelimiter(ExtractFileDir(ExtractFileDir(Exe)));
}
