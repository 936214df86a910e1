/*
 * Splits Pascal text into tokens on demand and reads dotted names and source headings from them.
 * The scanner keeps no more than a position that moves forward, so ScanDottedName hands its caller
 * the token it had to read past the name. FindSourceHeading builds on both, while
 * IsDottedIdentifier checks a bare name without scanning.
 */
#include "host/model/PascalScanner.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || (C >= '0' && C <= '9'); }

// The words that can never name anything, each between blanks.
const char* const ReservedWords =
    " and array as asm begin case class const constructor destructor dispinterface div do downto else end except"
    " exports file finalization finally for function goto if implementation in inherited initialization inline"
    " interface is label library mod nil not object of or out packed procedure program property raise record"
    " repeat resourcestring set shl shr string then threadvar to try type unit until uses var while with xor ";

}  // namespace

// A quoted 'unit' is a String token and so never passes for the keyword.
bool TScanToken::Is(const char* Word) const { return Kind == TScanKind::Identifier && SameText(Value, Word); }

void TPascalScanner::SkipBlanksAndComments() {
    const size_t Size = FText.size();
    while (FPos < Size) {
        char C = FText[FPos];
        // Without the cast, bytes above 127 would be negative where char is signed, and would be
        // skipped as blanks.
        if (static_cast<unsigned char>(C) <= ' ') {
            ++FPos;
        } else if (C == '{') {
            size_t End = FText.find('}', FPos + 1);
            FPos = End == std::string::npos ? Size : End + 1;
        } else if (C == '(' && FPos + 1 < Size && FText[FPos + 1] == '*') {
            // The search starts behind the opening pair, so the star in "(*)" does not close the
            // comment it opens. An unclosed comment runs to the end of the text.
            size_t End = FText.find("*)", FPos + 2);
            FPos = End == std::string::npos ? Size : End + 2;
        } else if (C == '/' && FPos + 1 < Size && FText[FPos + 1] == '/') {
            size_t End = FText.find_first_of("\r\n", FPos + 2);
            FPos = End == std::string::npos ? Size : End;
        } else {
            return;
        }
    }
}

TScanToken TPascalScanner::Next() {
    SkipBlanksAndComments();
    TScanToken Token;
    Token.Pos = int(FPos);
    // At the end the token keeps Kind End and Len 0, and further calls answer the same.
    if (FPos >= FText.size()) return Token;
    char C = FText[FPos];
    if (IsIdentStart(C)) {
        size_t End = FPos;
        while (End < FText.size() && IsIdentChar(FText[End])) ++End;
        Token.Kind = TScanKind::Identifier;
        Token.Value = FText.substr(FPos, End - FPos);
        FPos = End;
    } else if (C == '\'') {
        // '' inside the quotes is one quote; a string ends at its line's end at the latest.
        Token.Kind = TScanKind::String;
        // Value and Len differ for strings: 'it''s' gives the four characters it's but a Len of 7,
        // quotes included.
        ++FPos;
        while (FPos < FText.size() && FText[FPos] != '\r' && FText[FPos] != '\n') {
            if (FText[FPos] == '\'') {
                if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                    Token.Value += '\'';
                    FPos += 2;
                    continue;
                }
                ++FPos;
                break;
            }
            Token.Value += FText[FPos++];
        }
    } else {
        // Whatever else comes is taken one character at a time: 42 gives the symbols 4 and 2, and
        // := gives two symbols as well.
        Token.Kind = TScanKind::Symbol;
        Token.Value = std::string(1, C);
        ++FPos;
    }
    Token.Len = int(FPos) - Token.Pos;
    return Token;
}

TScannedName ScanDottedName(TPascalScanner& Scanner, const TScanToken& First, TScanToken& Next) {
    TScannedName Name{First.Value, First.Pos, First.Len};
    Next = Scanner.Next();
    while (Next.IsSymbol('.')) {
        TScanToken Part = Scanner.Next();
        // A dot with no identifier after it ends the name; the dot itself is dropped and Next is
        // the token behind it.
        if (Part.Kind != TScanKind::Identifier) {
            Next = Part;
            break;
        }
        Name.Name += "." + Part.Value;
        // Len covers the text as it stands, blanks and comments included: "A . B" gives the name
        // A.B with Len 5.
        Name.Len = Part.Pos + Part.Len - Name.Pos;
        Next = Scanner.Next();
    }
    return Name;
}

TSourceHeading FindSourceHeading(const std::string& Text) {
    TPascalScanner Scanner(Text);
    TScanToken Keyword = Scanner.Next();
    if (!(Keyword.Is("unit") || Keyword.Is("program") || Keyword.Is("library") || Keyword.Is("package"))) return {};
    TScanToken First = Scanner.Next();
    if (First.Kind != TScanKind::Identifier) return {};
    TScanToken After;
    return TSourceHeading{true, Keyword.Value, ScanDottedName(Scanner, First, After)};
}

bool IsDottedIdentifier(const std::string& Name) {
    size_t Start = 0;
    for (;;) {
        // With no dot left, the end of the name serves as the last dot. "A..B" and "A." both yield
        // an empty part and are refused.
        const size_t Dot = std::min(Name.find('.', Start), Name.size());
        const std::string Part = Name.substr(Start, Dot - Start);
        if (Part.empty() || !IsIdentStart(Part[0])) return false;
        for (char C : Part)
            if (!IsIdentChar(C)) return false;
        // The blanks on both sides make it a whole-word match, so "uni" is not found inside " unit
        // ".
        if (std::string(ReservedWords).find(" " + LowerCase(Part) + " ") != std::string::npos) return false;
        if (Dot == Name.size()) return true;
        Start = Dot + 1;
    }
}
