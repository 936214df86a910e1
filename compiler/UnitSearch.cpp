/*
 * Walks the folders of a compile in a fixed order, building candidate file names and testing each
 * with stat until one exists. TSearch does the walk and writes to the caller's TUnitFile as it
 * goes, so the list of tried names is also the record of the order. The spelling lookup sits on
 * top: it lists the same folders for names that differ in case only and puts each candidate
 * through the full search again.
 */
#include "compiler/UnitSearch.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Changes ASCII letters only, byte for byte, so the result is as long as S; FoundSpelling relies
// on that when it cuts a stem by length.
std::string CaseVariant(std::string S, bool ToUpper) {
    for (char& C : S)
        if (ToUpper && C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
        else if (!ToUpper && C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return S;
}

// Holds references only, so the places and the result must outlive it. A second call of Unit adds
// to the same Tried list.
class TSearch {
public:
    TSearch(const TUnitSearchPlaces& Places, TUnitFile& Result) : FPlaces(Places), FResult(Result) {}

    bool Unit(const std::string& FileName) {
        // Every place is tried for the bare name before the first namespace, so a bare match in
        // the last unit path folder wins over a namespaced one in the working folder.
        if (PpuPlaces(FileName, "") || SourcePlaces(FileName, "")) return true;
        for (const std::string& Namespace : FPlaces.Namespaces)
            if (PpuPlaces(FileName, Namespace) || SourcePlaces(FileName, Namespace)) return true;
        return false;
    }

private:
    const TUnitSearchPlaces& FPlaces;
    TUnitFile& FResult;

    // The name as written, then lower case, then capitals, each once.
    bool Exists(const std::string& Dir, const std::string& Name) {
        std::string Lower = CaseVariant(Name, false), Upper = CaseVariant(Name, true);
        for (const std::string* Try :
             {&Name, static_cast<const std::string*>(&Lower), static_cast<const std::string*>(&Upper)}) {
            // Skips a variant equal to the name as written: "SysUtils.pp" gives three tries,
            // "sysutils.pp" two. The extension changes case with the rest; Dir does not.
            if (Try != &Name && *Try == Name) continue;
            std::string File = Dir + *Try;
            FResult.Tried.push_back(File);
            struct stat Info;
            if (stat(File.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode)) {
                FResult.File = File;
                return true;
            }
        }
        return false;
    }

    bool In(const std::string& Dir, const std::string& FileName, const std::string& Prefix, const char* Ext) {
        return Exists(Dir, (Prefix.empty() ? "" : Prefix + ".") + FileName + Ext);
    }
    bool Ppu(const std::string& Dir, const std::string& FileName, const std::string& Prefix) {
        return In(Dir, FileName, Prefix, ".ppu");
    }
    bool Source(const std::string& Dir, const std::string& FileName, const std::string& Prefix) {
        return In(Dir, FileName, Prefix, ".pp") || In(Dir, FileName, Prefix, ".pas");
    }

    // Empty folders are skipped, as "" in front of a name would make stat look in this process's
    // working folder.
    bool PpuPlaces(const std::string& FileName, const std::string& Prefix) {
        return Ppu(FPlaces.CurrentDir, FileName, Prefix) ||
               (!FPlaces.OutputDir.empty() && Ppu(FPlaces.OutputDir, FileName, Prefix)) ||
               (!FPlaces.MainDir.empty() && Ppu(FPlaces.MainDir, FileName, Prefix));
    }
    bool SourcePlaces(const std::string& FileName, const std::string& Prefix) {
        if (Source(FPlaces.CurrentDir, FileName, Prefix) ||
            (!FPlaces.MainDir.empty() && Source(FPlaces.MainDir, FileName, Prefix)))
            return true;
        // Each folder is finished before the next, so a source in an earlier folder wins over a
        // .ppu in a later one.
        for (const std::string& Dir : FPlaces.UnitPath)
            if (Ppu(Dir, FileName, Prefix) || Source(Dir, FileName, Prefix)) return true;
        return false;
    }
};

// "src" becomes "src/"; "" stays empty, since a slash alone would name the root.
std::string WithSlash(std::string Path) {
    if (!Path.empty() && Path.back() != '/') Path += '/';
    return Path;
}

}  // namespace

TUnitSearchPlaces UnitSearchPlaces(const TFpcConfig& Config, const std::string& CurrentDir,
                                   const std::string& MainDir) {
    TUnitSearchPlaces Places;
    Places.CurrentDir = WithSlash(CurrentDir);
    Places.OutputDir = Config.OutputDir;
    // The same folder given twice is blanked so it is not tried and listed twice. The comparison
    // is by text after the slash is added: "/a/b" equals "/a/b/", but "/a/./b" does not.
    Places.MainDir = WithSlash(MainDir) == Places.CurrentDir ? "" : WithSlash(MainDir);
    Places.UnitPath = Config.UnitPath;
    Places.Namespaces = Config.Namespaces;
    return Places;
}

TUnitFile FindUnitFile(const TUnitSearchPlaces& Places, const std::string& Name) {
    TUnitFile Result;
    TSearch Search(Places, Result);
    // "ClassesExt" is searched again as "ClassesE". The cut comes before any namespace is added,
    // so the namespace keeps its full length.
    if (!Search.Unit(Name) && Name.size() > 8) Search.Unit(Name.substr(0, 8));
    return Result;
}

std::string FoundSpelling(const TUnitSearchPlaces& Places, const std::string& Name) {
    if (!FindUnitFile(Places, Name).File.empty()) return Name;
    std::vector<std::string> Dirs{Places.CurrentDir, Places.OutputDir, Places.MainDir};
    Dirs.insert(Dirs.end(), Places.UnitPath.begin(), Places.UnitPath.end());
    const std::string Folded = CaseVariant(Name, false);
    for (const std::string& Dir : Dirs) {
        if (Dir.empty()) continue;
        DIR* Handle = opendir(Dir.c_str());
        if (!Handle) continue;
        std::vector<std::string> Stems;
        while (dirent* Entry = readdir(Handle)) {
            const std::string File = CaseVariant(Entry->d_name, false);
            // The stem is cut from the entry's own spelling: for Name "sysutils" the entry
            // "SysUtils.pas" gives "SysUtils".
            for (const char* Ext : {".ppu", ".pp", ".pas"})
                if (File == Folded + Ext) Stems.push_back(std::string(Entry->d_name).substr(0, Name.size()));
        }
        closedir(Handle);
        // A listed file is only a candidate, as the compiler may still not take it: a .pas in the
        // output folder is not searched for, and "SysUtils.Pas" matches none of the three
        // spellings tried. The full search decides.
        for (const std::string& Stem : Stems)
            if (Stem != Name && !FindUnitFile(Places, Stem).File.empty()) return Stem;
    }
    return "";
}
