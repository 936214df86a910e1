// libFuzzer target over the host's readers of project files: the project group
// (.bpg), a project's module list (.dpr, .dpk) and the options file (INI).
// Checked for every input: no reader crashes; every module entry lies within
// the text and its path is what stands between its quotes (or after the
// opening one, for a string left open); a list of project
// files made from the input's bytes is written as a group and read back the
// same; a value written into the input taken as an options file reads back
// the same, and a value under another name stays as it was.

#include "fuzz/FuzzSupport.h"
#include "host/model/IniFile.h"
#include "host/model/ProjectGroupFile.h"
#include "host/model/ProjectSource.h"
#include "platform/rtl/SysUtils.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Listed(const std::vector<std::string>& Files) {
    std::string R;
    for (const std::string& F : Files) R += "[" + F + "]";
    return R;
}

// Two project files of one folder and name, one a program and one a package,
// build different targets; two that build the same target cannot both be listed.
std::string Target(const std::string& File) {
    return UpperCase(ChangeFileExt(File, LowerCase(ExtractFileExt(File)) == ".dpk" ? ".bpl" : ".exe"));
}

void CheckGroup(const std::string& Input) {
    ParseProjectGroup(Input);
    std::vector<std::string> Files, Targets;
    for (TFuzzReader In(Input, 40); !In.AtEnd();) {
        const std::string File = In.Text();
        if (std::find(Targets.begin(), Targets.end(), Target(File)) != Targets.end()) continue;
        Targets.push_back(Target(File));
        Files.push_back(File);
    }
    const std::string Written = WriteProjectGroup(Files);
    CHECK(ParseProjectGroup(Written) == Files, Listed(Files) + "\n" + Written);
}

void CheckProjectEntries(const std::string& Input) {
    const int Size = int(Input.size());
    for (const TProjectEntry& Entry : ParseProjectEntries(Input)) {
        CHECK(Entry.Name.Pos >= 0 && Entry.Name.Len >= 0 && Entry.Name.Pos + Entry.Name.Len <= Size, Input);
        if (!Entry.HasPath) continue;
        CHECK(Entry.PathPos >= 0 && Entry.PathLen >= 1 && Entry.PathPos + Entry.PathLen <= Size, Input);
        const std::string Quoted = Input.substr(size_t(Entry.PathPos), size_t(Entry.PathLen));
        CHECK(Quoted.front() == '\'', Quoted);
        // A string left open at the end of its line runs to there.
        const bool Closed = Quoted.size() >= 2 && Quoted.back() == '\'';
        const std::string Inside = Quoted.substr(1, Quoted.size() - (Closed ? 2 : 1));
        CHECK(StringReplace(Inside, "''", "'", rfReplaceAll) == Entry.Path, Quoted);
    }
}

// A section or value name as the IDE writes them: trimmed, on one line, not
// looking like a section heading or holding the '='.
bool UsableName(const std::string& Name) {
    return !Name.empty() && Trim(Name) == Name && Name.find_first_of("\r\n=") == std::string::npos &&
           Name.front() != '[';
}

void CheckOptions(const std::string& Input) {
    static const std::string File = [] {
        const char* Shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(Shm) + "/tolvane-host-fuzzer-" + std::to_string(getpid()) + ".ini";
    }();
    TFuzzReader In(Input, 40);
    if (In.AtEnd()) return;
    const std::string Section = In.Text(), Name = In.Text(), Value = In.Text();
    const std::string Text = In.AtEnd() ? std::string() : Input.substr(Input.size() / 2);
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Text;
    const std::string Other = ReadIniValue(File, "Directories", "UnitDir");
    if (UsableName(Section) && UsableName(Name) && Value.find_first_of("\r\n") == std::string::npos) {
        WriteIniValue(File, Section, Name, Value);
        CHECK(ReadIniValue(File, Section, Name) == Value, Text);
        if (!SameText(Section, "Directories") || !SameText(Name, "UnitDir"))
            CHECK(ReadIniValue(File, "Directories", "UnitDir") == Other, Text);
    }
    unlink(File.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 1 << 16) return 0;
    const std::string Input(reinterpret_cast<const char*>(Data), Size);
    CheckGroup(Input);
    CheckProjectEntries(Input);
    CheckOptions(Input);
    return 0;
}
