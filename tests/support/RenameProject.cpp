/*
 * Writes the small and the large project that renames work on, and judges the files a rename
 * leaves. TProjectOnDisk::Problem first clears a killed process's temporary files, then reads the
 * folder into a map of names and contents and looks that map up in FSeen, so that a state already
 * judged is not compiled again. A new state has its project entries checked before fpc runs, and
 * the first failure found is the answer.
 */
#include "tests/support/RenameProject.h"

#include "host/model/HostPaths.h"
#include "host/model/ProjectSource.h"
#include "platform/rtl/SysUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

const std::string ScanQuestion =
    "Unit Unit1 was successfully renamed to Unit2.\r"
    "Would you like to scan Project1 files and correct all Unit1 references to Unit2?";

void WriteProject(const TTempDir& Dir, const std::string& Entries) {
    // Entries must end without a separator, as the semicolon that closes the uses clause is added
    // here.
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

// With Users = 2 the program lists Big, User1 and User2 and calls Big.Hello, User1.Greet and
// User2.Greet.
void WriteBigProject(const TTempDir& Dir, int Users) {
    std::string Entries = "  Big in 'Big.pas' {BigForm}", Calls = "  Big.Hello;\r\n";
    for (int I = 1; I <= Users; ++I) {
        const std::string Name = "User" + std::to_string(I);
        Entries += ",\r\n  " + Name + " in '" + Name + ".pas'";
        Calls += "  " + Name + ".Greet;\r\n";
        Dir.File(Name + ".pas", "unit " + Name +
                                    ";\r\n\r\ninterface\r\n\r\nprocedure Greet;\r\n\r\nimplementation\r\n\r\nuses\r\n"
                                    "  Big;\r\n\r\nprocedure Greet;\r\nbegin\r\n  Big.Hello;\r\nend;\r\n\r\nend.\r\n");
    }
    Dir.File("Prj.dpr", "program Prj;\r\n\r\nuses\r\n" + Entries + ";\r\n\r\nbegin\r\n" + Calls + "end.\r\n");
    // Long enough that writing it takes a while (fpc 3.2.2 fails on 20,000 comment lines).
    std::string Filler;
    // Each line is 3 + 60 + 2 = 65 bytes, so the filler comes to 130,000.
    for (int I = 0; I < 2000; ++I) Filler += "// " + std::string(60, 'x') + "\r\n";
    Dir.File("Big.pas", "unit Big;\r\n\r\ninterface\r\n\r\nprocedure Hello;\r\n\r\nimplementation\r\n\r\n" + Filler +
                            "procedure Hello;\r\nbegin\r\nend;\r\n\r\nend.\r\n");
    Dir.File("Big.dfm", "object BigForm: TBigForm\r\nend\r\n");
    Dir.File("Big.dcu", "compiled");
}

namespace {

std::map<std::string, std::string> FilesIn(const std::string& Dir) {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::directory_iterator(Dir)) {
        std::ifstream In(Entry.path(), std::ios::binary);
        Files[Entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return Files;
}

// The atomic writer's temporary file beside Name: ".Name.PID-N.tmp".
bool IsTemporaryOf(const std::string& File, pid_t Process) {
    if (File.empty() || File[0] != '.' || !EndsText(".tmp", File)) return false;
    // Process 0 matches nothing. The dot and dash around the number keep process 12 from claiming
    // ".Big.pas.123-1.tmp".
    return Process && File.find("." + std::to_string(Process) + "-") != std::string::npos;
}

}  // namespace

std::string TProjectOnDisk::Problem(const std::string& Dir, pid_t Killed) {
    for (const auto& [Name, Content] : FilesIn(Dir)) {
        if (IsTemporaryOf(Name, Killed)) {
            // The loop walks a map already read from disk, so removing the file does not disturb
            // it.
            fs::remove(IncludeTrailingPathDelimiter(Dir) + Name);
            ++FCutSaves;
        } else if (!Name.empty() && Name[0] == '.') {
            return "a temporary file is left: " + Name;
        }
    }
    // Read again, because the loop may have removed files.
    const std::map<std::string, std::string> Files = FilesIn(Dir);
    if (auto Seen = FSeen.find(Files); Seen != FSeen.end()) return Seen->second;

    // Inserts an empty verdict at once; through the reference, each failure below is also kept for
    // the next call.
    std::string& Problem = FSeen[Files];
    auto Project = Files.find(FProjectName);
    if (Project == Files.end()) return Problem = FProjectName + " is gone";
    for (const TProjectEntry& Entry : ParseProjectEntries(Project->second))
        if (Entry.HasPath && !fs::exists(ResolveProjectPath(Dir, Entry.Path)))
            return Problem = FProjectName + " names " + Entry.Path + ", which is gone";
    // Without a compiler the checks so far decide, and the empty verdict stands.
    if (std::system("fpc -iV >/dev/null 2>&1") != 0) return Problem;

    TTempDir Out;
    // Units and program go to a folder of their own, so that compiling adds nothing to Dir, whose
    // files are the key in FSeen.
    const std::string Command = "cd '" + Dir + "' && fpc -Mobjfpc -vw0 -Fu. -FU'" + Out.Root() + "' -FE'" + Out.Root() +
                                "' " + FProjectName + " >'" + Out / "fpc.log" + "' 2>&1";
    ++FCompiles;
    if (std::system(Command.c_str()) != 0) Problem = "fpc fails:\n" + Out.Read("fpc.log");
    return Problem;
}
