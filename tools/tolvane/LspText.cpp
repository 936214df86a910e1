/*
 * Turns a client's line and character positions into byte offsets and back, finds Pascal names at
 * an offset, and works out the edits between two texts. The constructor fixes the line starts and
 * the encoding, and the conversions rest on both. NameAt is the base of the name searches:
 * UsesEntryAt and UnitHeadingName narrow its result. Differences yields byte ranges in the old
 * text, which EditsJson turns into client positions through the TLspText of that same text.
 */
#include "tools/tolvane/LspText.h"

#include "host/model/LineEnds.h"
#include "scanning/PasTokenizer.h"
#include "scanning/uUsesParser.h"

#include <algorithm>

namespace {

// The lead byte gives the sequence's length, and the bytes after it must be continuation bytes. A
// Latin-1 E9 before a space announces three bytes but has no continuation, so the answer is false;
// empty text is true.
bool IsUtf8(const std::string& Text) {
    for (size_t I = 0; I < Text.size();) {
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        const size_t Length = C < 0x80 ? 1 : (C >> 5) == 0x6 ? 2 : (C >> 4) == 0xE ? 3 : (C >> 3) == 0x1E ? 4 : 0;
        if (Length == 0 || I + Length > Text.size()) return false;
        for (size_t J = 1; J < Length; ++J)
            if ((static_cast<unsigned char>(Text[I + J]) & 0xC0) != 0x80) return false;
        I += Length;
    }
    return true;
}

// The identifier tokens and dots of the text, in order.
std::vector<TmPasToken> NameTokens(const std::string& Text) {
    // Keywords and other symbols are kept too: UnitHeadingName looks for tkUnit, and NameAt relies
    // on neighbours in this list being neighbours in the code.
    std::vector<TmPasToken> Tokens;
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    for (Parser.ReadNonFiller(); Parser.Token().Kind != tkEndOfText; Parser.ReadNonFiller())
        Tokens.push_back(Parser.Token());
    return Tokens;
}

}  // namespace

// The starts and the encoding are computed from FText, since Text has been moved from; this needs
// FText declared first in the class.
TLspText::TLspText(std::string Text) : FText(std::move(Text)), FStarts(LineStarts(FText)), FUtf8(IsUtf8(FText)) {}

// UTF-16 code units of the bytes [From, To): four-byte sequences take two.
int TLspText::Units(int From, int To) const {
    if (!FUtf8) return To - From;
    int Count = 0;
    for (int I = From; I < To; ++I) {
        const unsigned char C = static_cast<unsigned char>(FText[size_t(I)]);
        // Continuation bytes add nothing, so é, € and an emoji, nine bytes together, count 1 + 1 +
        // 2 = 4.
        if ((C & 0xC0) != 0x80) Count += C >= 0xF0 ? 2 : 1;
    }
    return Count;
}

QString TLspText::Decode(const std::string& Bytes) const {
    return FUtf8 ? QString::fromStdString(Bytes) : QString::fromLatin1(Bytes.data(), qsizetype(Bytes.size()));
}

int TLspText::Offset(int Line, int Character) const {
    if (Line < 0) return 0;
    if (size_t(Line) >= FStarts.size()) return int(FText.size());
    const int Start = FStarts[size_t(Line)];
    // The line break is cut off the end, so a character past the line stays before it and doesn't
    // reach the next line.
    int End = size_t(Line) + 1 < FStarts.size() ? FStarts[size_t(Line) + 1] : int(FText.size());
    while (End > Start && (FText[size_t(End) - 1] == '\n' || FText[size_t(End) - 1] == '\r')) --End;
    if (!FUtf8) return std::min(Start + std::max(Character, 0), End);
    int At = Start;
    // Steps by whole characters. In a line of "a", an emoji and "b", character 2 falls inside the
    // emoji's pair and gives byte 5, just after it.
    for (int Units = 0; At < End && Units < Character;) {
        const unsigned char C = static_cast<unsigned char>(FText[size_t(At)]);
        Units += C >= 0xF0 ? 2 : 1;
        ++At;
        while (At < End && (static_cast<unsigned char>(FText[size_t(At)]) & 0xC0) == 0x80) ++At;
    }
    return At;
}

int TLspText::Offset(const QJsonObject& Position) const {
    return Offset(Position.value("line").toInt(), Position.value("character").toInt());
}

QJsonObject TLspText::Position(int Offset) const {
    Offset = std::clamp(Offset, 0, int(FText.size()));
    const int Line = LineOfOffset(FStarts, Offset);
    return {{"line", Line}, {"character", Units(FStarts[size_t(Line)], Offset)}};
}

QJsonObject TLspText::Range(int Start, int End) const { return {{"start", Position(Start)}, {"end", Position(End)}}; }

std::optional<TNameAt> NameAt(const std::string& Text, int Offset) {
    const std::vector<TmPasToken> Tokens = NameTokens(Text);
    for (size_t I = 0; I < Tokens.size(); ++I) {
        const TmPasToken& Token = Tokens[I];
        if (Token.Kind != tkIdentifier || Offset < Token.Position || Offset > Token.Position + Token.Length) continue;
        // From any part of A.B.C the name grows both ways, two tokens at a time, to the whole of
        // it.
        size_t First = I, Last = I;
        while (First >= 2 && Tokens[First - 1].Kind == tkDot && Tokens[First - 2].Kind == tkIdentifier) First -= 2;
        while (Last + 2 < Tokens.size() && Tokens[Last + 1].Kind == tkDot && Tokens[Last + 2].Kind == tkIdentifier)
            Last += 2;
        TNameAt Name;
        Name.Start = Tokens[First].Position;
        Name.End = Tokens[Last].Position + Tokens[Last].Length;
        for (size_t J = First; J <= Last; J += 2) Name.Name += (J == First ? "" : ".") + Tokens[J].GetTokenText();
        return Name;
    }
    return std::nullopt;
}

std::optional<TNameAt> UsesEntryAt(const std::string& Text, int Offset, int& Clause) {
    std::optional<TNameAt> Name = NameAt(Text, Offset);
    if (!Name) return std::nullopt;
    int32_t Found = 0, End = 0;
    const int32_t Start = FindUsedUnit(Text, Name->Name, Found, End);
    // The entry found by name must be the very one under the cursor; the same name in a statement
    // is refused, and Clause is then left untouched.
    if (Start != Name->Start || End != Name->End) return std::nullopt;
    Clause = Found;
    return Name;
}

std::optional<TNameAt> UnitHeadingName(const std::string& Text) {
    const std::vector<TmPasToken> Tokens = NameTokens(Text);
    if (Tokens.size() < 2 || Tokens[0].Kind != tkUnit) return std::nullopt;
    return NameAt(Text, Tokens[1].Position);
}

TTextEdit Difference(const std::string& Old, const std::string& New) {
    size_t Front = 0;
    while (Front < Old.size() && Front < New.size() && Old[Front] == New[Front]) ++Front;
    // Whole characters only: the common start ends before a UTF-8 continuation byte.
    while (Front > 0 && (static_cast<unsigned char>(Old[Front]) & 0xC0) == 0x80) --Front;
    size_t Back = 0;
    // The common end may not overlap the common start: for "aa" to "aaa" Front is 2, so Back stays
    // 0 and "a" is inserted at 2.
    while (Back < Old.size() - Front && Back < New.size() - Front &&
           Old[Old.size() - 1 - Back] == New[New.size() - 1 - Back])
        ++Back;
    while (Back > 0 && Old.size() - Back < Old.size() &&
           (static_cast<unsigned char>(Old[Old.size() - Back]) & 0xC0) == 0x80)
        --Back;
    return {int(Front), int(Old.size() - Back), New.substr(Front, New.size() - Front - Back)};
}

std::vector<TTextEdit> Differences(const std::string& Old, const std::string& New) {
    const std::vector<int> OldStarts = LineStarts(Old), NewStarts = LineStarts(New);
    // With unequal line counts, lines can't be paired by number.
    if (OldStarts.size() != NewStarts.size()) return {Difference(Old, New)};
    std::vector<TTextEdit> Edits;
    for (size_t Line = 0; Line < OldStarts.size(); ++Line) {
        const size_t OldFrom = size_t(OldStarts[Line]), NewFrom = size_t(NewStarts[Line]);
        const size_t OldTo = Line + 1 < OldStarts.size() ? size_t(OldStarts[Line + 1]) : Old.size();
        const size_t NewTo = Line + 1 < NewStarts.size() ? size_t(NewStarts[Line + 1]) : New.size();
        const std::string OldLine = Old.substr(OldFrom, OldTo - OldFrom),
                          NewLine = New.substr(NewFrom, NewTo - NewFrom);
        if (OldLine == NewLine) continue;
        TTextEdit Edit = Difference(OldLine, NewLine);
        // Difference counted from the line's start; the edit must count from the start of Old.
        Edit.Start += int(OldFrom);
        Edit.End += int(OldFrom);
        Edits.push_back(std::move(Edit));
    }
    return Edits;
}

QJsonArray EditsJson(const TLspText& Old, const std::vector<TTextEdit>& Edits) {
    QJsonArray Json;
    for (const TTextEdit& Edit : Edits)
        Json.append(QJsonObject{{"range", Old.Range(Edit.Start, Edit.End)}, {"newText", Old.Decode(Edit.NewText)}});
    return Json;
}
