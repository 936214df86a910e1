/*
 * Reads and writes single values in an INI file without keeping anything in memory between calls.
 * Both directions split the file into lines and follow the section headers, matching section and
 * value names without regard to letter case. Writing changes or adds one line, keeps the others,
 * comments included, and stores the whole file again.
 */
#include "host/model/IniFile.h"

#include "host/model/FileIO.h"
#include "host/model/LineEnds.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace {

bool IsSection(const std::string& Line, std::string* Name = nullptr) {
    std::string Trimmed = Trim(Line);
    // The size test comes first because front() and back() need a non-empty string. "[ Paths ]"
    // gives the name "Paths".
    if (Trimmed.size() < 2 || Trimmed.front() != '[' || Trimmed.back() != ']') return false;
    if (Name) *Name = Trim(Trimmed.substr(1, Trimmed.size() - 2));
    return true;
}

// The name of a `Name=Value` line, empty for any other line.
std::string ValueName(const std::string& Line, std::string* Value = nullptr) {
    // The first '=' divides the line, so a value may contain more of them. Only the name is
    // trimmed: "Path = a=b" gives "Path" and " a=b".
    size_t Equals = Line.find('=');
    if (Equals == std::string::npos || IsSection(Line)) return "";
    if (Value) *Value = Line.substr(Equals + 1);
    return Trim(Line.substr(0, Equals));
}

}  // namespace

// The first match wins. An unreadable file, a missing name and an empty value all give "". Name
// must not be empty, because lines without a value have an empty name and would match.
std::string ReadIniValue(const std::string& FileName, const std::string& Section, const std::string& Name) {
    std::string Text;
    if (!TryReadFileBytes(FileName, Text)) return "";
    bool InSection = false;
    for (const std::string& Line : SplitLines(Text)) {
        std::string SectionName, Value;
        if (IsSection(Line, &SectionName)) {
            InSection = SameText(SectionName, Section);
        } else if (InSection && SameText(ValueName(Line, &Value), Name)) {
            return Value;
        }
    }
    return "";
}

void WriteIniValue(const std::string& FileName, const std::string& Section, const std::string& Name,
                   const std::string& Value) {
    // A file that is there but cannot be read is not replaced by one holding only this value.
    std::string Text = FileStateOf(FileName).Exists ? ReadFileBytes(FileName) : "";
    std::vector<std::string> Lines = SplitLines(Text);
    const std::string NewLine = Name + "=" + Value;
    int InsertAt = -1;  // after the section's last non-blank line; -1 while there is no section
    bool InSection = false;
    bool Replaced = false;
    for (size_t I = 0; I < Lines.size() && !Replaced; ++I) {
        std::string SectionName;
        if (IsSection(Lines[I], &SectionName)) {
            InSection = SameText(SectionName, Section);
            // An empty section takes the new line right below its header.
            if (InSection) InsertAt = int(I) + 1;
        } else if (InSection && SameText(ValueName(Lines[I]), Name)) {
            Lines[I] = NewLine;
            Replaced = true;
        } else if (InSection && !Trim(Lines[I]).empty()) {
            // Blank lines at the section's end stay below the new value: for "[A]", "x=1", "",
            // "[B]" it goes in at index 2, right after "x=1".
            InsertAt = int(I) + 1;
        }
    }
    if (!Replaced && InsertAt < 0) {
        Lines.push_back("[" + Section + "]");
        Lines.push_back(NewLine);
    } else if (!Replaced) {
        Lines.insert(Lines.begin() + InsertAt, NewLine);
    }
    std::string Result;
    // Every line gets "\n", the last one too, whatever line ends the file had.
    for (const std::string& Line : Lines) Result += Line + "\n";
    WriteFileBytes(FileName, Result);
}
