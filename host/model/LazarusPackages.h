#pragma once
// The Lazarus packages (.lpk) a project requires, found by name where Lazarus
// finds them, and the folders of their units: the package's own folder, the
// folders of the units it lists, its OtherUnitFiles. A package's own required
// packages are found too, each package once.
#include <string>
#include <vector>

struct TLazarusPackage {
    std::string Name;      // as required
    std::string FileName;  // the .lpk; empty for a package of Free Pascal's own (Package.fpc)
    std::vector<std::string> UnitFolders;
};

// Where a name is looked up: Lazarus's own places in this order, the first that
// knows it winning, as lazbuild finds it; then, for a name none of them knows,
// the search folders.
struct TLazarusPackagePlaces {
    std::vector<std::string> SearchFolders;   // walked with their subfolders for NAME.lpk
    std::string ConfigDir;                    // the user's links, packagefiles.xml
    std::vector<std::string> GlobalLinkDirs;  // NAME-VERSION.lpl files, each holding the .lpk's path
    std::string LazarusDir;                   // the .lpk files of its lcl, components and packager folders
    std::vector<std::string> FPCUnitDirs;     // compiled units' folders, one subfolder a package with Package.fpc
};

// This user's and this system's: Find Project's folders (ProjectSearchPath),
// ~/.lazarus, the Lazarus directory its environment options name (else
// /etc/lazarus's), the global links Lazarus and Debian install, and Free
// Pascal's units folders under /usr/lib and /usr/local/lib.
TLazarusPackagePlaces DefaultLazarusPackagePlaces();

// The packages Names require, each with the ones it requires after it, each
// once; a name found nowhere is left out.
std::vector<TLazarusPackage> RequiredLazarusPackages(const std::vector<std::string>& Names,
                                                     const TLazarusPackagePlaces& Places);
