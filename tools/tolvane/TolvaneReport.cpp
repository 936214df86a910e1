#include "tools/tolvane/TolvaneReport.h"

#include <cstdio>

namespace {

std::string Quoted(const std::string& Text) {
    std::string Out = "\"";
    for (unsigned char C : Text) {
        switch (C) {
            case '"':
                Out += "\\\"";
                break;
            case '\\':
                Out += "\\\\";
                break;
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            default:
                if (C < 0x20) {
                    char Escape[8];
                    std::snprintf(Escape, sizeof Escape, "\\u%04x", C);
                    Out += Escape;
                } else {
                    Out += char(C);
                }
        }
    }
    return Out + "\"";
}

}  // namespace

std::string TReport::CompilerStyle(const std::string& File, int Line, int Column, const std::string& Message) {
    if (File.empty()) return Message;
    if (Line <= 0) return File + ": " + Message;
    return File + "(" + std::to_string(Line) + "," + std::to_string(Column) + "): " + Message;
}

void TReport::Result(TResultLine Line) {
    if (!FJson) {
        if (!Line.Paths.empty())
            for (const std::string& Path : Line.Paths) std::printf("%s\n", Path.c_str());
        else
            std::printf("%s\n", CompilerStyle(Line.File, Line.Line, Line.Column, Line.Message).c_str());
        std::fflush(stdout);
    }
    FResults.push_back(std::move(Line));
}

void TReport::Tell(const std::string& About, const std::string& Message) {
    if (FJson) return;
    const std::string Text = About.empty() ? "tolvane " + FCommand + ": " + Message : About + ": " + Message;
    std::fprintf(stderr, "%s\n", Text.c_str());
}

void TReport::Problem(const std::string& File, const std::string& Message, int Code) {
    if (Code > FExitCode) FExitCode = Code;
    Tell(File, Message);
    FProblems.emplace_back(File, Message);
}

void TReport::Note(const std::string& File, const std::string& Message) {
    Tell(File, Message);
    FNotes.emplace_back(File, Message);
}

void TReport::Finish() {
    if (!FJson) return;
    const auto Told = [](const std::vector<std::pair<std::string, std::string>>& List) {
        std::string Out;
        for (size_t I = 0; I < List.size(); ++I)
            Out += std::string(I ? "," : "") + "{\"file\":" + Quoted(List[I].first) +
                   ",\"message\":" + Quoted(List[I].second) + "}";
        return Out;
    };
    std::string Out =
        "{\"command\":" + Quoted(FCommand) + ",\"exitCode\":" + std::to_string(FExitCode) + ",\"results\":[";
    for (size_t I = 0; I < FResults.size(); ++I) {
        const TResultLine& R = FResults[I];
        Out += I ? ",{" : "{";
        if (!R.Name.empty()) {
            Out += "\"name\":" + Quoted(R.Name) + ",\"path\":" + Quoted(R.Paths.empty() ? "" : R.Paths[0]);
            if (R.EveryPath || R.Paths.size() > 1) {
                Out += ",\"paths\":[";
                for (size_t J = 0; J < R.Paths.size(); ++J) Out += (J ? "," : "") + Quoted(R.Paths[J]);
                Out += "]";
            }
        } else {
            Out += "\"file\":" + Quoted(R.File) + ",\"line\":" + std::to_string(R.Line) +
                   ",\"column\":" + std::to_string(R.Column) + ",\"message\":" + Quoted(R.Message);
        }
        Out += "}";
    }
    Out += "],\"problems\":[" + Told(FProblems) + "],\"notes\":[" + Told(FNotes) + "]}\n";
    std::fputs(Out.c_str(), stdout);
    std::fflush(stdout);
}
