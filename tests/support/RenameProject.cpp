/*
 * Writes the project with CR LF line ends and builds the texts that tests compare the rename's
 * output with.
 */
#include "tests/support/RenameProject.h"

const std::string ScanQuestion =
    "Unit Unit1 was successfully renamed to Unit2.\r"
    "Would you like to scan Project1 files and correct all Unit1 references to Unit2?";

void WriteProject(const TTempDir& Dir, const std::string& Entries) {
    Dir.File("Project1.dpr", "program Project1;\r\n\r\nuses\r\n  Forms,\r\n" + Entries + ";\r\n\r\nbegin\r\nend.\r\n");
    Dir.File("Unit1.pas", "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    Dir.File("Unit1.dfm", "object Form1: TForm1\r\nend\r\n");
    Dir.File("Unit1.dcu", "compiled");
    Dir.File("Unit3.pas",
             "unit Unit3;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Unit1;\r\n\r\nimplementation\r\n\r\nend.\r\n");
    Dir.File("Unit4.pas",
             "unit Unit4;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils;\r\n\r\nimplementation\r\n\r\nuses\r\n"
             "  UNIT1;\r\n\r\nend.\r\n");
}

std::string MessageLine(const std::string& FileName, const std::string& Message, int Line, int Column) {
    return FileName + " | " + Message + " | Rename Unit | " + std::to_string(Line) + " | " + std::to_string(Column);
}
