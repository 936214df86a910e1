#pragma once
// The project that the Rename Unit tests rename in, on disk.
#include "tests/support/TempDir.h"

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
