#pragma once
// A Lazarus program (.lpr, the syntax of a .dpr) with its project file (.lpi)
// beside it: its modules are the program's `in '...'` entries, then the
// .lpi's units of the project that those do not name; its UnitDir is the
// .lpi's unit folders (OtherUnitFiles), absolute, as the scan takes a .dof's,
// then the folders of the packages it requires; UnitDirPackages names, for
// each of those folders in turn, the package it is of (empty for the
// project's own). A unit saved under a new name is renamed in the .lpi's list
// too, which is written at once.
// A Lazarus package (.lpk) is one too: its own file holds what the .lpi does,
// its modules are the units it lists, and a rename changes its text as one
// undo step, as a .dpk's.
#include "host/model/LazarusPackages.h"
#include "host/model/LazarusProjectFile.h"
#include "host/model/Project.h"

#include <mutex>
#include <string>

class TLazarusProject : public TProject {
public:
    TLazarusProject(THostIDE* IDE, const std::string& FileName, const std::string& Content);

    // UnitDir and UnitDirPackages only; any other option is empty. Safe from any thread.
    std::string GetOptionValue(const std::string& Name) override;
    // Raises Exception: the options belong to the .lpi, which the IDE does not edit.
    void SetOptionValue(const std::string& Name, const std::string& Value) override;
    void ModuleFileRenamed(const std::string& OldFileName, const std::string& NewFileName) override;

protected:
    std::string ChangeOptionsFileName(const std::string& ProjectFile) override;
    void AddListedModules(std::vector<InterfacePtr<TModuleInfo>>& Entries) override;
    void AfterSaveAs() override;

private:
    void ReadProjectFile();

    const bool FPackage;  // an .lpk, not a program
    std::mutex FLock;     // guards FProjectFile and FPackages
    TLazarusProjectFile FProjectFile;
    std::vector<TLazarusPackage> FPackages;
};

// The program a Lazarus project file stands for: the .lpr of the same name
// beside it, else its main unit where that is a Lazarus program (below),
// else the first .lpr its units list; FileName itself for any other file.
std::string LazarusProgramFile(const std::string& FileName);
// A .lpr, or a .pas or .pp that the .lpi of its name beside it has as its main unit.
bool IsLazarusMainUnit(const std::string& FileName);
