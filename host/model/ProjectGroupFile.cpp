#include "host/model/ProjectGroupFile.h"

#include "host/model/LineEnds.h"
#include "platform/rtl/SysUtils.h"

#include <map>

namespace {

// One rule or assignment: the words before and after its first ':' or '='.
struct TStatement {
    std::vector<std::string> Left, Right;
    char Separator = 0;
};

// A quoted word may hold line breaks, so the file is read as one text, not split into lines first.
bool IsLineEnd(const std::string& Text, size_t I) { return LineBreakLength(Text, I) > 0; }

// Past the line end at I.
size_t SkipLineEnd(const std::string& Text, size_t I) { return I + LineBreakLength(Text, I); }

// A '\' at I with nothing but blanks after it on its line continues the line; the
// position after that line end, or npos.
size_t Continuation(const std::string& Text, size_t I) {
    if (Text[I] != '\\') return std::string::npos;
    size_t J = I + 1;
    while (J < Text.size() && (Text[J] == ' ' || Text[J] == '\t')) ++J;
    if (J < Text.size() && !IsLineEnd(Text, J)) return std::string::npos;
    return SkipLineEnd(Text, J);
}

// Past the logical line starting at I, continuations included.
size_t SkipLine(const std::string& Text, size_t I) {
    while (I < Text.size() && !IsLineEnd(Text, I)) {
        size_t Next = Continuation(Text, I);
        I = Next == std::string::npos ? I + 1 : Next;
    }
    return SkipLineEnd(Text, I);
}

// The statements of the file, its words unquoted: "..." holds any character,
// "" standing for one quote. Comment lines ('#', '!') and indented command
// lines are passed over.
std::vector<TStatement> Statements(const std::string& Text) {
    std::vector<TStatement> Result;
    size_t I = 0;
    while (I < Text.size()) {
        char First = Text[I];
        if (IsLineEnd(Text, I)) {
            I = SkipLineEnd(Text, I);
            continue;
        }
        if (First == '#' || First == '!' || First == ' ' || First == '\t') {
            I = SkipLine(Text, I);
            continue;
        }
        TStatement Statement;
        std::string Word;
        bool InWord = false;
        auto EndWord = [&] {
            if (InWord) (Statement.Separator ? Statement.Right : Statement.Left).push_back(Word);
            Word.clear();
            InWord = false;
        };
        while (I < Text.size() && !IsLineEnd(Text, I)) {
            char C = Text[I];
            if (size_t Next = Continuation(Text, I); Next != std::string::npos) {
                EndWord();
                I = Next;
            } else if (C == '"') {
                InWord = true;
                for (++I; I < Text.size(); ++I) {
                    if (Text[I] != '"') {
                        Word += Text[I];
                    } else if (I + 1 < Text.size() && Text[I + 1] == '"') {
                        Word += '"';
                        ++I;
                    } else {
                        ++I;
                        break;
                    }
                }
            } else if (C == ' ' || C == '\t') {
                EndWord();
                ++I;
            } else if ((C == '=' || C == ':') && !Statement.Separator) {
                EndWord();
                Statement.Separator = C;
                ++I;
            } else {
                Word += C;
                InWord = true;
                ++I;
            }
        }
        EndWord();
        I = SkipLineEnd(Text, I);
        Result.push_back(std::move(Statement));
    }
    return Result;
}

std::string Joined(const std::vector<std::string>& Words) {
    std::string Result;
    for (const std::string& Word : Words) Result += (Result.empty() ? "" : " ") + Word;
    return Result;
}

// The word as the reader takes it back whole.
std::string Quoted(const std::string& Word) {
    bool Plain = !Word.empty() && Word.back() != '\\' && Word.find_first_of(" \t\r\n\"#!=:") == std::string::npos;
    return Plain ? Word : "\"" + StringReplace(Word, "\"", "\"\"", rfReplaceAll) + "\"";
}

bool IsProjectFile(const std::string& Name) {
    std::string Ext = LowerCase(ExtractFileExt(Name));
    return Ext == ".dpr" || Ext == ".dpk";
}

}  // namespace

std::vector<std::string> ParseProjectGroup(const std::string& Text) {
    std::vector<std::string> Targets;
    std::map<std::string, std::string> Rules;
    for (const TStatement& Statement : Statements(Text)) {
        if (Statement.Separator == '=') {
            if (Joined(Statement.Left) == "PROJECTS") Targets = Statement.Right;
        } else if (Statement.Separator == ':' && !Statement.Right.empty()) {
            Rules.emplace(Joined(Statement.Left), Statement.Right.front());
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
    for (const std::string& Target : Targets) Text += " " + Quoted(Target);
    Text += "\n#------------------------------------------------------------------------------\n";
    for (size_t I = 0; I < Targets.size(); ++I)
        Text += "\n" + Quoted(Targets[I]) + ": " + Quoted(ProjectFiles[I]) + "\n";
    return Text;
}
