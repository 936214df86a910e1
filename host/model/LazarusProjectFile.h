#pragma once
// A Lazarus project file (.lpi): XML whose <ProjectOptions><Units> list the
// project's units (<Filename Value=".."/>, <UnitName Value=".."/>, one
// <Unit> or <UnitN> element each) and whose <CompilerOptions><SearchPaths>
// hold <OtherUnitFiles Value="a;b"/>, the unit folders. File names are
// relative to the file's own folder. Build modes' own options are not read.
// A document type declaration is refused: a project file has none, and its
// entities would be expanded (a few bytes can declare gigabytes of them).
#include <functional>
#include <string>
#include <vector>

struct TLazarusUnit {
    std::string FileName;  // as written
    std::string UnitName;  // empty when the entry names none
};

struct TLazarusProjectFile {
    bool Read = false;  // false: not well-formed XML, or with a DTD; the rest is empty
    std::string Error;  // why not, with the line and column: "line 3, column 7: ..."
    std::vector<TLazarusUnit> Units;
    std::string OtherUnitFiles;  // as written, ';'-separated
};

TLazarusProjectFile ParseLazarusProjectFile(const std::string& Content);

// Content with every unit entry whose file name IsRenamed accepts given
// NewFileName and, where it names one, NewUnitName; the rest byte for byte as
// it was. False, Content unchanged, when no entry was accepted or the XML is
// not well-formed.
bool RenameLazarusUnit(std::string& Content, const std::function<bool(const std::string&)>& IsRenamed,
                       const std::string& NewFileName, const std::string& NewUnitName);

// The unit folders of OtherUnitFiles: each part made absolute against Dir,
// macros $(TargetCPU), $(TargetOS) and $(ProjPath) expanded (any letter case);
// a part with any other macro is left out, since its folder is not known.
std::vector<std::string> LazarusUnitFolders(const std::string& OtherUnitFiles, const std::string& Dir);
