/*
 * Turns the compiler's raw output into entries for the message view. Scan splits a line into kind,
 * file, position and text, and Message turns those pieces into a TToolMessage with a full file
 * name and shortened text. ParseCompilerLine does this for a single line, while
 * AddCompilerMessages walks a whole output, completes bare file names from earlier messages,
 * counts errors and hands the view one batch. The scanned pieces are views into the caller's
 * string, so they hold only as long as that string does.
 */
#include "host/model/CompilerMessages.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view Kinds[] = {"Fatal", "Error", "Warning", "Note", "Hint"};

// The test of From against the size comes first: beyond the end the unsigned subtraction would
// wrap round and compare would throw.
bool StandsAt(std::string_view Text, size_t From, std::string_view Word) {
    return From <= Text.size() && Text.size() - From >= Word.size() && Text.compare(From, Word.size(), Word) == 0;
}

// The kind named by "Kind: " at From; empty when none stands there.
std::string_view KindAt(std::string_view Text, size_t From) {
    for (std::string_view Kind : Kinds)
        if (StandsAt(Text, From, Kind) && StandsAt(Text, From + Kind.size(), ": ")) return Kind;
    return {};
}

// Digits only, and no more than an int holds.
std::optional<int> Number(std::string_view Digits) {
    // Ten digits are enough for INT_MAX, 2147483647, and keep the sum below far inside an int64_t.
    // Longer runs are refused even when they are only leading zeros.
    if (Digits.empty() || Digits.size() > 10) return std::nullopt;
    int64_t Value = 0;
    for (char C : Digits) {
        if (C < '0' || C > '9') return std::nullopt;
        Value = Value * 10 + (C - '0');
    }
    if (Value > INT_MAX) return std::nullopt;
    return int(Value);
}

struct TScannedLine {
    std::string_view Kind;  // empty for a line that is no message
    std::string_view File;  // empty for an unplaced line
    int Line = 0;
    int Column = 0;
    std::string_view Text;  // from the kind on when placed, else the whole line
};

TScannedLine Scan(std::string_view Line) {
    if (Line.ends_with('\r')) Line.remove_suffix(1);
    TScannedLine Scanned;
    // The whole line is the text unless a valid place is found further down.
    Scanned.Text = Line;
    if (std::string_view Kind = KindAt(Line, 0); !Kind.empty()) {
        Scanned.Kind = Kind;
        return Scanned;
    }
    // The place is the first "(...)" that " Kind: " follows: a file name may hold
    // parentheses, but the text after the kind is anyone's, a place's look included.
    size_t Open = std::string_view::npos;
    // In "a(1).pas(12,5) Error: x" the first ")" is followed by "." and is passed over; Open then
    // moves on to the second "(", which gives the file "a(1).pas" and the place "12,5".
    for (size_t At = 0; At < Line.size(); ++At) {
        if (Line[At] == '(') Open = At;
        if (Line[At] != ')' || Open == std::string_view::npos || !StandsAt(Line, At + 1, " ")) continue;
        std::string_view Kind = KindAt(Line, At + 2);
        if (Kind.empty()) continue;
        Scanned.Kind = Kind;
        std::string_view Place = Line.substr(Open + 1, At - Open - 1);
        size_t Comma = Place.find(',');
        std::optional<int> LineNumber = Number(Place.substr(0, Comma));
        std::optional<int> Column = Comma == std::string_view::npos ? 0 : Number(Place.substr(Comma + 1));
        // Open must be above 0 because an empty File marks an unplaced message. When the check
        // fails, Kind is already set and Text is still the whole line.
        if (Open > 0 && LineNumber && *LineNumber > 0 && Column) {
            Scanned.File = Line.substr(0, Open);
            Scanned.Line = *LineNumber;
            Scanned.Column = *Column;
            Scanned.Text = Line.substr(At + 2);
        }
        // The scan ends here even when the place was refused, so that a similar pattern later in
        // the text is not taken for the place.
        return Scanned;
    }
    return Scanned;
}

// Cut on a character's first byte, so that a cut line is still UTF-8.
std::string Shown(std::string_view Text) {
    if (Text.size() <= MaxShownLength) return std::string(Text);
    // Text[Cut] is the first byte left out. If a three-byte character fills bytes 999 to 1001, Cut
    // steps back from 1000 to 999 and the whole character goes.
    size_t Cut = MaxShownLength;
    while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) --Cut;
    return std::string(Text.substr(0, Cut)) + "\u2026";
}

TToolMessage Message(const TScannedLine& Scanned, const std::string& Dir) {
    TToolMessage Message;
    Message.Prefix = CompilerPrefix;
    if (!Scanned.File.empty()) {
        std::string FileName(Scanned.File);
        Message.FileName =
            FileName.starts_with('/') ? FileName : ExpandFileName(IncludeTrailingPathDelimiter(Dir) + FileName);
        Message.Line = Scanned.Line;
        Message.Column = Scanned.Column;
    }
    Message.Message = Shown(Scanned.Text);
    return Message;
}

}  // namespace

std::optional<TToolMessage> ParseCompilerLine(const std::string& Line, const std::string& Dir) {
    TScannedLine Scanned = Scan(Line);
    if (Scanned.Kind.empty()) return std::nullopt;
    return Message(Scanned, Dir);
}

int AddCompilerMessages(TMessageView& View, const std::string& Output, const std::string& Dir,
                        const std::string& Project) {
    std::vector<TToolMessage> Messages;
    int Errors = 0, Fatals = 0, Others = 0;
    // The full name each file name last stood for.
    std::unordered_map<std::string, std::string> NamedInFull;
    std::string_view Rest = Output;
    while (!Rest.empty()) {
        size_t End = std::min(Rest.find('\n'), Rest.size());
        TScannedLine Scanned = Scan(Rest.substr(0, End));
        // A last line without a line feed has End at the size of Rest; the min keeps End + 1 from
        // removing more than is there.
        Rest.remove_prefix(std::min(End + 1, Rest.size()));
        if (!Scanned.Kind.empty()) {
            if (!Scanned.File.empty()) {
                Errors += Scanned.Kind == "Error";
                Fatals += Scanned.Kind == "Fatal";
            }
            TToolMessage Said = Message(Scanned, Dir);
            if (Scanned.File.find('/') != std::string_view::npos) {
                // Keyed by the bare name; a later message with the same bare name in another
                // folder replaces the entry.
                NamedInFull[ExtractFileName(Said.FileName)] = Said.FileName;
            } else if (!Scanned.File.empty()) {
                // After "src/a.pas(3,1) Error: ..." a line "a.pas(9) Fatal: ..." gets the full
                // name of src/a.pas. Without an earlier entry the name stays the one built from
                // Dir.
                if (auto Named = NamedInFull.find(std::string(Scanned.File)); Named != NamedInFull.end())
                    Said.FileName = Named->second;
            }
            Messages.push_back(std::move(Said));
        } else if (Scanned.Text.find_first_not_of(" \t") != std::string_view::npos && Others++ < MaxShownOtherLines) {
            Messages.push_back(Message(Scanned, Dir));
        }
    }
    // Others keeps counting past the limit: 53 such lines show 50 and a closing line that speaks
    // of 3 more, while exactly 50 add none.
    if (Others > MaxShownOtherLines)
        Messages.push_back(
            {"", std::to_string(Others - MaxShownOtherLines) + " more lines of the compiler's output are not shown",
             CompilerPrefix});
    for (TToolMessage& Each : Messages) Each.Project = Project;
    View.Add(std::move(Messages));
    return Errors ? Errors : Fatals;
}
