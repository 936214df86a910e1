/*
 * Runs the installed fpc through the shell and turns its printed text into values for the tests to
 * compare with. InstalledTarget and RunFpc build command lines, and Output runs them and collects
 * what they print. LinesAfter then picks the wanted lines out of such text.
 */
#include "tests/compiler/InstalledFpc.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// A single quote cannot stand inside single quotes, so the text is closed, an escaped quote added
// and the text opened again: it's becomes 'it'\''s'.
std::string Quote(const std::string& S) {
    std::string Quoted = "'";
    for (char C : S) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Quoted + "'";
}

std::string Output(const std::string& Command) {
    std::string Text;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        std::array<char, 4096> Buffer;
        size_t Count;
        while ((Count = fread(Buffer.data(), 1, Buffer.size(), Pipe)) > 0) Text.append(Buffer.data(), Count);
        pclose(Pipe);
    }
    return Text;
}

}  // namespace

std::optional<TFpcTarget> InstalledTarget() {
    if (system("command -v fpc >/dev/null 2>&1") != 0) return std::nullopt;
    TFpcTarget Target = ParseFpcTarget(Output("fpc -iTP -iTO -iV 2>/dev/null"), Output("fpc -PB 2>/dev/null"));
    if (Target.Version.empty() || Target.CompilerDir.empty()) return std::nullopt;
    return Target;
}

std::string RunFpc(const std::string& Dir, const std::vector<std::string>& Args, const TEnvironment& Env) {
    // The env -i drops the inherited variables; PATH is handed back so that fpc can still be
    // found.
    std::string Command = "cd " + Quote(Dir) + " && env -i PATH=" + Quote(getenv("PATH") ? getenv("PATH") : "");
    for (const auto& [Name, Value] : Env) Command += " " + Name + "=" + Quote(Value);
    Command += " fpc";
    for (const std::string& Arg : Args) Command += " " + Quote(Arg);
    return Output(Command + " 2>&1");
}

std::vector<std::string> LinesAfter(const std::string& Output, const std::string& Prefix, const std::string& Dir) {
    std::vector<std::string> Lines;
    std::istringstream In(Output);
    for (std::string Line; std::getline(In, Line);)
        if (Line.rfind(Prefix, 0) == 0) Lines.push_back(ExpandFpcName(Line.substr(Prefix.size()), Dir, ""));
    return Lines;
}

std::function<std::optional<std::string>(const std::string&)> EnvironmentOf(const TEnvironment& Env) {
    // Captures a copy of the map, so the function may outlive the argument.
    return [Env](const std::string& Name) -> std::optional<std::string> {
        auto It = Env.find(Name);
        if (It == Env.end()) return std::nullopt;
        return It->second;
    };
}
