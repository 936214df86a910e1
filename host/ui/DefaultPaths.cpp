/*
 * Builds the semicolon-separated library and browsing paths for options with no stored value, from
 * what is installed on the machine. The compiler's target and configuration are asked for once and
 * shared through CompilerDefaults. The unit path found there gives the library path, and each of
 * its folders is mapped to its sources for the browsing path; without such folders both fall back
 * to fixed folders of the source tree. Folders are tested on disk or come from the compiler's
 * configuration, so the results differ between machines. DefaultsOrigin follows the same branches
 * to put them into words, so a change to one belongs in the other.
 */
#include "host/ui/DefaultPaths.h"

#include "compiler/FpcOnPath.h"
#include "host/model/EnvironmentStore.h"
#include "platform/rtl/SysUtils.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The installed compiler and the unit path its configuration gives a compile of no project's,
// asked once: the defaults do not change while the IDE runs.
struct TCompilerDefaults {
    // Empty when no installed compiler was found; Config then stays as constructed, so test this
    // before using either.
    std::optional<TFpcTarget> Target;
    TFpcConfig Config;
};

const TCompilerDefaults& CompilerDefaults() {
    // A local static runs this at the first call only, so a compiler installed later is not
    // noticed until the next start.
    static const TCompilerDefaults Defaults = [] {
        TCompilerDefaults D;
        D.Target = InstalledFpcTarget();
        if (D.Target) {
            TFpcOptions Options;
            Options.Target = *D.Target;
            Options.CurrentDir = IDEBuildDir() + '/';
            D.Config = ReadFpcConfig(Options);
        }
        return D;
    }();
    return Defaults;
}

bool IsDir(const std::string& Path) {
    std::error_code Error;
    // The overload with an error code answers false for a missing or unreadable path instead of
    // throwing.
    return fs::is_directory(Path, Error);
}

// Separators collapsed, "." and ".." taken out, no trailing separator but the root's.
std::string CleanPath(const std::string& Path) {
    if (Path.empty()) return Path;
    // Works on the text alone: links are not followed and the path need not exist. "/a//b/../c/"
    // becomes "/a/c/", and the loop below then drops the last separator.
    std::string Clean = fs::path(Path).lexically_normal().string();
    while (Clean.size() > 1 && Clean.back() == '/') Clean.pop_back();
    return Clean;
}

// The path with every link resolved; "" when it does not exist.
std::string Canonical(const std::string& Path) {
    char Resolved[PATH_MAX];
    return realpath(Path.c_str(), Resolved) ? std::string(Resolved) : std::string();
}

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

std::string Join(const std::vector<std::string>& Dirs) {
    std::string Joined;
    // The separator goes before every folder but the first, so an empty list gives an empty
    // string.
    for (const std::string& Dir : Dirs) Joined += (Joined.empty() ? "" : ";") + Dir;
    return Joined;
}

// Keeps the order of Relative, which becomes the search order in the joined path, and drops the
// folders that are not there.
std::vector<std::string> Existing(const std::string& Base, const std::vector<std::string>& Relative) {
    std::vector<std::string> Dirs;
    for (const std::string& Each : Relative)
        if (IsDir(Base + '/' + Each)) Dirs.push_back(Base + '/' + Each);
    return Dirs;
}

// The Free Pascal source tree of the installed compiler's version, else the newest installed,
// e.g. /usr/share/fpcsrc/3.2.2; empty when there is none.
std::string FreePascalSources() {
    const std::string Root = FreePascalSourceFolder;
    if (const auto& Target = CompilerDefaults().Target; Target && fs::exists(Root + "/" + Target->Version))
        return Root + "/" + Target->Version;
    std::vector<std::string> Versions;
    std::error_code Error;
    // With the error code, a missing Root gives an empty range, so the answer is an empty string.
    for (const fs::directory_entry& Entry : fs::directory_iterator(Root, Error))
        if (IsDir(Entry.path().string())) Versions.push_back(Entry.path().filename().string());
    std::sort(Versions.begin(), Versions.end());
    return Versions.empty() ? std::string() : Root + "/" + Versions.back();
}

// The compiled units' folders of the compiler's unit path (those under its units folder).
std::vector<std::string> CompiledUnitDirs() {
    std::vector<std::string> Dirs;
    const TCompilerDefaults& D = CompilerDefaults();
    // An empty list is what sends the callers to their fallbacks.
    if (!D.Target) return Dirs;
    // Compared as the configuration gives it, before cleaning, so the text must match CompilerDir
    // exactly to be left out.
    for (const std::string& Dir : D.Config.UnitPath)
        if (Dir != D.Target->CompilerDir) Dirs.push_back(CleanPath(Dir));
    return Dirs;
}

// The sources of the units in a folder of the compiler's units, in the installed fpc-source tree:
// units/TARGET/rtl is the runtime library's, units/TARGET/PACKAGE the package's.
std::vector<std::string> SourceDirs(const std::string& UnitDir, const std::string& Sources) {
    const TCompilerDefaults& D = CompilerDefaults();
    // Reads Target unchecked: call this only with a folder from CompiledUnitDirs, which has none
    // without a target. CompilerDir must end in a separator.
    const std::string Units = CleanPath(D.Target->CompilerDir + "units/" + D.Target->Full());
    // The added '/' keeps out a sibling folder whose name merely begins like Units, and Units
    // itself, so Rest below is not empty.
    if (Sources.empty() || !StartsWith(UnitDir, Units + '/')) return {};
    const std::string Rest = UnitDir.substr(Units.size() + 1);
    // Only the first folder below Units counts: "fcl-base/extra" gives "fcl-base", and without a
    // '/' the whole of Rest is taken.
    const std::string Package = Rest.substr(0, Rest.find('/'));
    const std::string& Os = D.Target->Os;
    if (Package == "rtl")
        return Existing(Sources + "/rtl",
                        {"objpas", "objpas/sysutils", "objpas/classes", "inc", "unix", Os, D.Target->Cpu});
    return Existing(Sources + "/packages/" + Package, {"src", "src/inc", "src/unix", "src/" + Os});
}

std::string Written(const std::string& Dir, const std::string& RootDir) {
    const std::string Above = Canonical(RootDir + "/..");
    const std::string Canon = Canonical(Dir);
    // With RootDir "/opt/ide/bin", Above is "/opt/ide" and "/opt/ide/examples/Library" becomes
    // "$(BDS)/../examples/Library". Both sides are resolved first, so links do not hide the match.
    // A Dir that does not exist gives an empty string.
    if (!Above.empty() && StartsWith(Canon, Above + '/')) return "$(BDS)/.." + Canon.substr(Above.size());
    return Canon;
}

}  // namespace

std::string IDEBuildDir() {
    // The user's cache folder as the toolkit names it: $XDG_CACHE_HOME when absolute, else ~/.cache.
    const char* Cache = std::getenv("XDG_CACHE_HOME");
    std::string Dir = Cache && Cache[0] == '/' ? Cache : "";
    if (Dir.empty()) {
        const char* Home = std::getenv("HOME");
        // Without HOME this gives "//.cache", which the CleanPath below turns into "/.cache".
        Dir = CleanPath(Home && *Home ? Home : "/") + "/.cache";
    }
    return CleanPath(Dir) + "/tolvane-ide/build";
}

std::string ExamplesFolder(const std::string& RootDir) {
    const std::string Installed = RootDir + "/share/doc/tolvane/examples";
    // The fallback is fixed at build time and returned untested, so the callers here check for its
    // Library folder themselves.
    return IsDir(Installed) ? CleanPath(Installed) : std::string(TOLVANE_EXAMPLES_DIR);
}

std::string DefaultLibraryPath(const std::string& RootDir) {
    std::vector<std::string> Dirs;
    if (const std::string Library = ExamplesFolder(RootDir) + "/Library"; IsDir(Library))
        Dirs.push_back(Written(Library, RootDir));
    // Compiled units and runtime sources are alternatives, never both; the demo library comes
    // before either.
    if (std::vector<std::string> Compiled = CompiledUnitDirs(); !Compiled.empty())
        Dirs.insert(Dirs.end(), Compiled.begin(), Compiled.end());
    else if (const std::string Fpc = FreePascalSources(); !Fpc.empty())
        for (const std::string& Dir :
             Existing(Fpc + "/rtl", {"objpas", "objpas/sysutils", "objpas/classes", "inc", "unix", "linux"}))
            Dirs.push_back(Dir);
    return Join(Dirs);
}

std::string DefaultBrowsingPath(const std::string& RootDir) {
    const std::string Fpc = FreePascalSources();
    if (Fpc.empty()) return "";
    const std::vector<std::string> Compiled = CompiledUnitDirs();
    // The runtime library's sources are already on the library path in this case, so only the
    // packages' are added.
    if (Compiled.empty()) return Join(Existing(Fpc + "/packages", {"rtl-objpas/src/inc", "fcl-base/src"}));
    std::vector<std::string> Dirs;
    for (const std::string& Dir : Compiled)
        for (const std::string& Source : SourceDirs(Dir, Fpc))
            if (std::find(Dirs.begin(), Dirs.end(), Source) == Dirs.end()) Dirs.push_back(Source);
    return Join(Dirs);
}

std::string DefaultsOrigin(const std::string& RootDir) {
    const TCompilerDefaults& D = CompilerDefaults();
    const std::string Fpc = FreePascalSources();
    const std::string Library = IsDir(ExamplesFolder(RootDir) + "/Library") ? "the demo library, then " : "";
    // A non-empty list implies a target, so D.Target can be read in this branch.
    if (!CompiledUnitDirs().empty()) {
        const std::string File = D.Config.File.empty() ? std::string("no configuration file") : D.Config.File;
        return "Defaults: the library path is " + Library + "the compiled units' folders of the unit path that " +
               File + " gives Free Pascal " + D.Target->Version + " for " + D.Target->Full() +
               "; the browsing path is their sources" +
               (Fpc.empty() ? std::string(", which are not installed (fpc-source)") : " under " + Fpc) + ".";
    }
    return "Defaults: the library path is " + Library +
           (Fpc.empty() ? std::string("nothing of Free Pascal's (neither fpc nor fpc-source is installed)")
                        : "the runtime library's sources under " + Fpc) +
           (D.Target ? std::string() : std::string(", fpc not being on the PATH")) + "; the browsing path is " +
           (Fpc.empty() ? std::string("empty") : std::string("two of its packages' sources")) + ".";
}

std::vector<std::pair<std::string, std::string>> MissingEnvironmentDefaults(const std::string& RootDir) {
    std::vector<std::pair<std::string, std::string>> Missing;
    for (const char* Name : {"LibraryPath", "BrowsingPath"}) {
        // Stays false when reading throws, so the option counts as missing; exceptions of other
        // types pass through.
        bool Stored = false;
        try {
            Stored = StoredEnvironmentOption(Name).has_value();
        } catch (const ERegistryException&) {
            // A settings file that cannot be read holds no value.
        }
        // Defaults are worked out only here, so with both options stored the compiler is not
        // asked.
        if (!Stored)
            Missing.emplace_back(
                Name, std::string(Name) == "LibraryPath" ? DefaultLibraryPath(RootDir) : DefaultBrowsingPath(RootDir));
    }
    return Missing;
}
