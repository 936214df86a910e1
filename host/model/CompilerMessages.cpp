/*
 * Turns the compiler's raw output into message-view entries. AddCompilerMessages cuts the output
 * at line feeds and gives each piece to ParseCompilerLine, which tries the form with a file
 * position first and the bare form second. What matches goes to the view in output order, and the
 * errors among it are counted from the kind at the start of the message.
 */
#include "host/model/CompilerMessages.h"

#include "platform/rtl/SysUtils.h"

#include <regex>

namespace {
const char* const Kinds = "(Fatal|Error|Warning|Note|Hint)";
}

std::optional<TToolMessage> ParseCompilerLine(const std::string& Line, const std::string& Dir) {
    // "a.pas(12,5) Error: x" yields the groups a.pas, 12, 5, Error and x. Without ",5" the third
    // group stays unmatched and the column becomes 0.
    static const std::regex Placed(std::string(R"(^(.+)\((\d+)(?:,(\d+))?\) )") + Kinds + ": (.*)$");
    static const std::regex Unplaced(std::string("^") + Kinds + ": (.*)$");
    std::string Text = Line;
    if (!Text.empty() && Text.back() == '\r') Text.pop_back();
    std::smatch Match;
    TToolMessage Message;
    Message.Prefix = CompilerPrefix;
    if (std::regex_match(Text, Match, Placed)) {
        std::string FileName = Match[1];
        Message.FileName =
            FileName.starts_with('/') ? FileName : ExpandFileName(IncludeTrailingPathDelimiter(Dir) + FileName);
        Message.Line = std::stoi(Match[2]);
        Message.Column = Match[3].matched ? std::stoi(Match[3]) : 0;
        Message.Message = std::string(Match[4]) + ": " + std::string(Match[5]);
        return Message;
    }
    if (std::regex_match(Text, Match, Unplaced)) {
        Message.Message = std::string(Match[1]) + ": " + std::string(Match[2]);
        return Message;
    }
    return std::nullopt;
}

int AddCompilerMessages(TMessageView& View, const std::string& Output, const std::string& Dir) {
    int Errors = 0;
    for (size_t From = 0; From < Output.size();) {
        size_t To = Output.find('\n', From);
        if (To == std::string::npos) To = Output.size();
        if (std::optional<TToolMessage> Message = ParseCompilerLine(Output.substr(From, To - From), Dir)) {
            if (Message->Message.starts_with("Error") || Message->Message.starts_with("Fatal")) ++Errors;
            View.Add(std::move(*Message));
        }
        // Steps over the line feed; after a last line without one, From ends past the size and the
        // loop stops.
        From = To + 1;
    }
    return Errors;
}
