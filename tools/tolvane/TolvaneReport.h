#pragma once
// What a run tells: results, one line each, compiler style on standard output
// ("FILE(LINE,COL): Replaced Utils with Tools", or a bare path for a search),
// and refusals, failures and notes on standard error ("FILE: why"). With --json
// the same as one object on standard output at the end.
#include <string>
#include <vector>

// Exit codes.
constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;   // the command refused, or found nothing
constexpr int ExitBadInput = 2;  // bad arguments, unreadable or unwritable input

struct TResultLine {
    std::string File;
    int Line = 0;  // 1-based; 0 for none
    int Column = 0;
    std::string Message;
    // A search result: the name searched for and every path found, the winner first.
    std::string Name;
    std::vector<std::string> Paths;
    // Paths asked for as every path found: --json then lists them even when there is one.
    bool EveryPath = false;
    // Each file tried before the path was found (the last is the path when one was), with Explain.
    std::vector<std::string> Tried;
    bool Explain = false;
};

class TReport {
public:
    TReport(std::string Command, bool Json) : FCommand(std::move(Command)), FJson(Json) {}

    void Result(TResultLine Line);
    // A refusal or failure about File (empty: about the command); Code is the
    // exit code it calls for, the highest one wins.
    void Problem(const std::string& File, const std::string& Message, int Code);
    // The same about a name searched for, which is not a file.
    void NameProblem(const std::string& Name, const std::string& Message, int Code);
    // Something the user should know that changes no exit code: a flag that
    // does not apply, say.
    void Note(const std::string& File, const std::string& Message);
    int ExitCode() const { return FExitCode; }
    // Writes the JSON object; the text lines went out as they came.
    void Finish();

    // "FILE(LINE,COL): MESSAGE", "FILE: MESSAGE", or the message alone.
    static std::string CompilerStyle(const std::string& File, int Line, int Column, const std::string& Message);

private:
    struct TProblem {
        std::string File;
        std::string Name;  // for a name searched for, in place of File
        std::string Message;
    };
    void Tell(const std::string& About, const std::string& Message);

    std::string FCommand;
    bool FJson;
    int FExitCode = ExitDone;
    std::vector<TResultLine> FResults;
    std::vector<TProblem> FProblems;
    std::vector<TProblem> FNotes;
};

// A question's statement without its request: its first line, less a last
// sentence that asks.
std::string Statement(const std::string& Text);
