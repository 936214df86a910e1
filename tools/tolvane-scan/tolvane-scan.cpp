// tolvane-scan: the Pascal tokenizer and the uses-clause locator over a file, for looking at
// real sources and for scripts.
//   tolvane-scan tokens FILE       one line per token: KIND POSITION LENGTH
//   tolvane-scan sections FILE     InterfaceEnd InterfaceUses ImplementationEnd
//                                  ImplementationUses HeadingEnd UsesPos
//   tolvane-scan find FILE NAME    POSITION CLAUSE, as FindUsedUnit answers: the first identifier
//                                  of the entry whose whole (dotted) name is NAME
// Exit codes: 0 done, 1 wrong arguments, 2 the file cannot be read, 3 the output cannot be written.

#include "scanning/PasTokenizer.h"
#include "scanning/uUsesParser.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitUnreadable = 2;
constexpr int kExitUnwritable = 3;

const char* const UsageText =
    "usage: tolvane-scan tokens FILE\n"
    "       tolvane-scan sections FILE\n"
    "       tolvane-scan find FILE NAME\n";

const char* const HelpText =
    "Runs Tolvane's Pascal tokenizer and uses-clause locator over FILE, read as bytes.\n"
    "\n"
    "  tokens FILE       one line per token: KIND POSITION LENGTH (tkEndOfText last)\n"
    "  sections FILE     InterfaceEnd InterfaceUses ImplementationEnd ImplementationUses HeadingEnd UsesPos\n"
    "  find FILE NAME    POSITION CLAUSE of the unit NAME in the first two uses clauses\n"
    "  --help            this text\n"
    "  --version         the program's version\n"
    "\n"
    "Positions are 0-based byte offsets, -1 when not found. Exit code 2 when the file cannot be\n"
    "read, 1 for wrong arguments.\n";

int Usage() {
    std::fputs(UsageText, stderr);
    return kExitUsage;
}

// The file's bytes as they are; a message on standard error when it cannot be read.
std::optional<std::string> ReadFileBytes(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "tolvane-scan: cannot read %s: %s\n", path, std::strerror(errno));
        return std::nullopt;
    }
    std::string bytes;
    char block[1 << 16];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "tolvane-scan: cannot read %s: %s\n", path, std::strerror(error));
        return std::nullopt;
    }
    return bytes;
}

// Standard output through one buffer: a token line costs no formatting call of its own.
class TOutput {
public:
    ~TOutput() { Flush(); }
    TOutput& operator<<(std::string_view text) {
        if (FBuffer.size() + text.size() > kFlushAt) Flush();
        FBuffer.append(text);
        return *this;
    }
    TOutput& operator<<(int32_t value) {
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        return *this << std::string_view(digits, size_t(end - digits));
    }
    void Flush() {
        std::fwrite(FBuffer.data(), 1, FBuffer.size(), stdout);
        FBuffer.clear();
    }

private:
    static constexpr size_t kFlushAt = 1 << 16;
    std::string FBuffer;
};

void PrintTokens(const std::string& text) {
    TOutput out;
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    const TmPasToken& token = parser.Token();
    do {
        parser.ReadToken();
        out << TokenKindName(token.Kind) << " " << token.Position << " " << token.Length << "\n";
    } while (token.Kind != tkEndOfText);
}

void PrintSections(const std::string& text) {
    int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
    int32_t headingEnd, usesPos;
    LocateUnitSections(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
    LocateProgramUses(text, headingEnd, usesPos);
    TOutput out;
    const char* separator = "";
    for (int32_t value : {interfaceEnd, interfaceUses, implementationEnd, implementationUses, headingEnd, usesPos}) {
        out << separator << value;
        separator = " ";
    }
    out << "\n";
}

void PrintFind(const std::string& text, const std::string& name) {
    int32_t clause;
    const int32_t position = FindUsedUnit(text, name, clause);
    TOutput out;
    out << position << " " << clause << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf("%s\n%s", UsageText, HelpText);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("tolvane-scan %s\n", TOLVANE_VERSION);
        return 0;
    }
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    const bool find = command == "find";
    if (command != "tokens" && command != "sections" && !find) return Usage();
    if (argc != (find ? 4 : 3)) return Usage();

    const std::optional<std::string> text = ReadFileBytes(argv[2]);
    if (!text) return kExitUnreadable;
    if (command == "tokens")
        PrintTokens(*text);
    else if (command == "sections")
        PrintSections(*text);
    else
        PrintFind(*text, argv[3]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tolvane-scan: cannot write the output: %s\n", std::strerror(errno));
        return kExitUnwritable;
    }
    return 0;
}
