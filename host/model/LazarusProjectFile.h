#pragma once
// A Lazarus project file (.lpi) or package (.lpk): XML whose
// <ProjectOptions><Units> (<Package><Files> in a package) list the units
// (<Filename Value=".."/>, <UnitName Value=".."/>, <IsPartOfProject>, one
// <Unit>, <UnitN> or <ItemN> element each), whose <RequiredPackages>
// (<RequiredPkgs>) name the packages it needs, and whose
// <CompilerOptions><SearchPaths> hold <OtherUnitFiles Value="a;b"/>, the unit
// folders: the active build mode's (<BuildModes Active="..">) where that mode
// has options of its own, else the default ones. File names are relative to
// the file's own folder.
// A document type declaration is refused: a project file has none, and its
// entities would be expanded (a few bytes can declare gigabytes of them).
#include <functional>
#include <string>
#include <vector>

struct TLazarusUnit {
    std::string FileName;       // as written
    std::string UnitName;       // empty when the entry names none
    bool PartOfProject = true;  // false where <IsPartOfProject Value="False"/>
};

struct TLazarusBuildMode {
    std::string Name;
    bool HasOptions = false;     // a mode without <CompilerOptions> of its own uses the default ones
    std::string OtherUnitFiles;  // as written
};

struct TLazarusProjectFile {
    bool Read = false;  // false: not well-formed XML, or with a DTD; the rest is empty
    std::string Error;  // why not, with the line and column: "line 3, column 7: ..."
    std::string Name;   // a package's own name; empty in a project file
    int MainUnit = 0;   // <General><MainUnit>: the index among Units of the program's source
    std::vector<TLazarusUnit> Units;
    std::vector<std::string> RequiredPackages;  // as written, in order
    std::string OtherUnitFiles;                 // the default options', as written, ';'-separated
    std::vector<TLazarusBuildMode> BuildModes;
    std::string ActiveMode;  // <BuildModes Active=".."> of the project or its session file (.lps)
};

TLazarusProjectFile ParseLazarusProjectFile(const std::string& Content);

// Content with every unit entry whose file name IsRenamed accepts given
// NewFileName and, where it names one, NewUnitName; the rest byte for byte as
// it was. False, Content unchanged, when no entry was accepted or the XML is
// not well-formed.
// The OtherUnitFiles of the build mode named ActiveMode where it has options
// of its own, else the default ones.
std::string ActiveOtherUnitFiles(const TLazarusProjectFile& File, const std::string& ActiveMode);

bool RenameLazarusUnit(std::string& Content, const std::function<bool(const std::string&)>& IsRenamed,
                       const std::string& NewFileName, const std::string& NewUnitName);

// The unit folders of OtherUnitFiles: each part made absolute against Dir,
// macros $(TargetCPU), $(TargetOS), $(LCLWidgetType) (lazbuild's default)
// and $(ProjPath) expanded (any letter case);
// a part with any other macro is left out, since its folder is not known.
std::vector<std::string> LazarusUnitFolders(const std::string& OtherUnitFiles, const std::string& Dir);

// The targets of a Lazarus project group (.lpg): <ProjectGroup><Targets>
// <TargetN FileName=".."/>, as written, in order; none when the XML is not
// well-formed or has a document type declaration.
std::vector<std::string> ParseLazarusGroupFile(const std::string& Content);
