// libFuzzer target over the reader of the compiler's output (CompilerMessages).
// Checked for every input: no line throws or crashes the reader; a placed
// message has a line from 1 and a column from 0, an absolute file name and the
// text from its kind on; an unplaced one is the whole line; nothing shown is
// longer than the cut; the whole output makes no more rows than it has lines,
// and no more errors than rows. A message made from the input's bytes, with a
// place the compiler could print, reads back as made; with one it could not,
// as the unplaced line.

#include "fuzz/FuzzSupport.h"
#include "host/model/CompilerMessages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const Kinds[] = {"Fatal", "Error", "Warning", "Note", "Hint"};
const std::string Dir = "/d";

std::string OneLine(std::string S) {
    std::erase(S, '\n');
    return S;
}

bool StartsWithKind(const std::string& S) {
    return std::any_of(std::begin(Kinds), std::end(Kinds),
                       [&S](const char* Kind) { return S.starts_with(std::string(Kind) + ": "); });
}

void CheckLine(std::string Line) {
    std::optional<TToolMessage> Message = ParseCompilerLine(Line, Dir);
    if (!Message) return;
    if (Line.ends_with('\r')) Line.pop_back();
    CHECK(Message->Prefix == CompilerPrefix, Line);
    CHECK(Message->Message.size() <= MaxShownLength + 3, Line);
    if (!Message->FileName.empty()) {
        CHECK(Message->Line >= 1 && Message->Column >= 0, Line);
        CHECK(Message->FileName.starts_with('/'), Line);
        CHECK(StartsWithKind(Message->Message), Line);
        if (Line.size() <= MaxShownLength) CHECK(Line.ends_with(") " + Message->Message), Line);
    } else {
        CHECK(Message->Line == 0 && Message->Column == 0, Line);
        if (Line.size() <= MaxShownLength) CHECK(Message->Message == Line, Line);
    }
}

void CheckOutput(const std::string& Input) {
    TMessageView View;
    int Errors = AddCompilerMessages(View, Input, Dir, "/d/P.dpr");
    const std::vector<TToolMessage> Messages = View.Messages();
    const size_t Lines = size_t(std::count(Input.begin(), Input.end(), '\n')) + 1;
    CHECK(Messages.size() <= Lines + 1, Input);
    CHECK(Errors >= 0 && size_t(Errors) <= Messages.size(), Input);
    for (const TToolMessage& Each : Messages) {
        CHECK(Each.Message.size() <= MaxShownLength + 3, Each.Message);
        CHECK(Each.Project == "/d/P.dpr", Each.Message);
    }
}

void CheckMadeMessage(const std::string& Input) {
    TFuzzReader In(Input, 40);
    const std::string Name = OneLine(In.Text());
    const std::string Kind = Kinds[In.Byte() % 5];
    uint32_t Number = 0;
    for (int I = 0; I < 4; ++I) Number = Number << 8 | In.Byte();
    const int Line = int(Number % uint32_t(INT_MAX)) + 1;
    const int High = In.Byte();
    const int Column = High << 8 | In.Byte();
    const std::string Text = OneLine(In.Text());
    // The first place that a kind follows is the message's, so a name holding one is another message.
    if (Name.empty() || StartsWithKind(Name) || Name.find(") ") != std::string::npos || Text.ends_with('\r')) return;
    const std::string Place = "(" + std::to_string(Line) + "," + std::to_string(Column) + ") ";
    const std::string Made = Name + Place + Kind + ": " + Text;
    std::optional<TToolMessage> Read = ParseCompilerLine(Made, Dir);
    CHECK(Read.has_value(), Made);
    CHECK(Read->FileName == (Name.starts_with('/') ? Name : ExpandFileName(Dir + "/" + Name)), Made);
    CHECK(Read->Line == Line && Read->Column == Column, Made);
    CHECK(Read->Message == Kind + ": " + Text, Made);

    const char* const Impossible[] = {"(0,1) ", "(-1) ", "(99999999999,1) ", "(1,2147483648) ", "(1,+2) "};
    const std::string Unplaced = Name + Impossible[Column % 5] + Kind + ": " + Text;
    Read = ParseCompilerLine(Unplaced, Dir);
    CHECK(Read.has_value() && Read->FileName.empty() && Read->Message == Unplaced, Unplaced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 1 << 16) return 0;
    const std::string Input(reinterpret_cast<const char*>(Data), Size);
    for (size_t From = 0; From <= Input.size();) {
        const size_t To = std::min(Input.find('\n', From), Input.size());
        CheckLine(Input.substr(From, To - From));
        From = To + 1;
    }
    CheckOutput(Input);
    CheckMadeMessage(Input);
    return 0;
}
