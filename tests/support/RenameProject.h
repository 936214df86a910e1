#pragma once
// The project that the Rename Unit tests rename in, on disk.
#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <map>
#include <string>

// Project1.dpr listing Forms and Entries, Unit1 with its form file and its
// compiled unit, and Unit3 and Unit4, which use Unit1 (Unit4 as UNIT1).
void WriteProject(const TTempDir& Dir, const std::string& Entries =
                                           "  Unit1 in 'Unit1.pas' {Form1},\r\n"
                                           "  Unit3 in 'Unit3.pas',\r\n"
                                           "  Unit4 in 'Unit4.pas'");

// A "file | message | prefix | line | column" line of Rename Unit's messages.
std::string MessageLine(const std::string& FileName, const std::string& Message, int Line, int Column);

// The scan question for Project1 after renaming Unit1 to Unit2.
extern const std::string ScanQuestion;

// Prj.dpr listing Big (with its form file and compiled unit) and Users units
// that use it and call through it, as the program does: the project that the
// killed renames of Big to Huge work on.
void WriteBigProject(const TTempDir& Dir, int Users);

// Whether the files in a folder form a project that builds, each set of files
// checked once: every file the project names exists, no temporary file lies
// beside them, and fpc, where there is one, compiles the program (into a
// folder of its own).
class TProjectOnDisk {
public:
    explicit TProjectOnDisk(std::string ProjectName) : FProjectName(std::move(ProjectName)) {}
    // Empty when the project in Dir builds, else why not. A temporary file of the
    // atomic writer that the process Killed left when killed in the middle of a
    // save is no fault of the order of the writes: it is removed and counted.
    std::string Problem(const std::string& Dir, pid_t Killed = 0);
    int CutSaves() const { return FCutSaves; }
    int Compiles() const { return FCompiles; }

private:
    std::string FProjectName;
    std::map<std::map<std::string, std::string>, std::string> FSeen;
    int FCutSaves = 0;
    int FCompiles = 0;
};
