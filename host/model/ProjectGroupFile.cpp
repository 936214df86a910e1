#include "host/model/ProjectGroupFile.h"

#include "platform/rtl/SysUtils.h"

#include <map>
#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& Text) {
    std::vector<std::string> Result;
    std::istringstream In(Text);
    for (std::string Word; In >> Word;) Result.push_back(Word);
    return Result;
}

// The file's logical lines: continuations joined, line ends of any style.
std::vector<std::string> LogicalLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::string Current;
    bool Continued = false;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find_first_of("\r\n", Start);
        if (End == std::string::npos) End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        Start = End < Text.size() && Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n' ? End + 2
                                                                                                         : End + 1;
        if (Continued) {
            Current += " " + Line;
        } else {
            Current = Line;
        }
        std::string Trimmed = TrimRight(Current);
        Continued = !Trimmed.empty() && Trimmed.back() == '\\';
        if (Continued) {
            Current = Trimmed.substr(0, Trimmed.size() - 1);
        } else {
            Lines.push_back(Current);
        }
    }
    if (Continued) Lines.push_back(Current);
    return Lines;
}

bool IsProjectFile(const std::string& Name) {
    std::string Ext = LowerCase(ExtractFileExt(Name));
    return Ext == ".dpr" || Ext == ".dpk";
}

}  // namespace

std::vector<std::string> ParseProjectGroup(const std::string& Text) {
    std::vector<std::string> Targets;
    std::map<std::string, std::string> Rules;
    for (const std::string& Line : LogicalLines(Text)) {
        if (Line.empty() || Line[0] == '#' || Line[0] == '!' || Line[0] == ' ' || Line[0] == '\t') continue;
        size_t Equals = Line.find('=');
        size_t Colon = Line.find(':');
        if (Equals != std::string::npos && (Colon == std::string::npos || Equals < Colon)) {
            if (Trim(Line.substr(0, Equals)) == "PROJECTS") Targets = Words(Line.substr(Equals + 1));
        } else if (Colon != std::string::npos) {
            std::vector<std::string> Sources = Words(Line.substr(Colon + 1));
            if (!Sources.empty()) Rules.emplace(Trim(Line.substr(0, Colon)), Sources.front());
        }
    }
    std::vector<std::string> Projects;
    for (const std::string& Target : Targets) {
        auto Rule = Rules.find(Target);
        if (Rule != Rules.end()) {
            Projects.push_back(Rule->second);
        } else if (IsProjectFile(Target)) {
            Projects.push_back(Target);
        }
    }
    return Projects;
}

std::string WriteProjectGroup(const std::vector<std::string>& ProjectFiles) {
    std::vector<std::string> Targets;
    for (const std::string& File : ProjectFiles)
        Targets.push_back(ChangeFileExt(File, LowerCase(ExtractFileExt(File)) == ".dpk" ? ".bpl" : ".exe"));
    std::string Text =
        "#------------------------------------------------------------------------------\n"
        "PROJECTS =";
    for (const std::string& Target : Targets) Text += " " + Target;
    Text += "\n#------------------------------------------------------------------------------\n";
    for (size_t I = 0; I < Targets.size(); ++I) Text += "\n" + Targets[I] + ": " + ProjectFiles[I] + "\n";
    return Text;
}
