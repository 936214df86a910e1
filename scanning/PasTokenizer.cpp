#include "scanning/PasTokenizer.h"

#include <array>

namespace {

// --- The kinds' table, made from PasTokenKinds.def ---------------------------

constexpr const char* kKindNames[] = {
#define PAS_TOKEN(Name) "tk" #Name,
#define PAS_KEYWORD(Name) "tk" #Name,
#include "scanning/PasTokenKinds.def"
};
static_assert(std::size(kKindNames) == 139, "Part 2.1 has 139 token kinds");

constexpr std::array<bool, PasTokenKindCount> kFiller = [] {
    std::array<bool, PasTokenKindCount> filler{};
#define PAS_FILLER(Name) filler[tk##Name] = true;
#include "scanning/PasTokenKinds.def"
    return filler;
}();

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

constexpr int kMaxKeywordLength = 14;  // IMPLEMENTATION, INITIALIZATION, RESOURCESTRING, ...

// A keyword's spelling is its kind's name after "tk", in upper case.
struct TKeywordRow {
    char Spelling[kMaxKeywordLength + 1]{};
    int32_t Length = 0;
    int32_t Hash = 0;
    TPasTokenKind Kind = tkNone;
};

constexpr TKeywordRow MakeKeyword(std::string_view name, TPasTokenKind kind) {
    TKeywordRow row;
    for (char c : name) {
        row.Spelling[row.Length++] = UpperAscii(c);
        row.Hash += UpperAscii(c);
    }
    row.Kind = kind;
    return row;
}

constexpr TKeywordRow kKeywordRows[] = {
#define PAS_KEYWORD(Name) MakeKeyword(#Name, tk##Name),
#include "scanning/PasTokenKinds.def"
};
constexpr int kKeywordCount = int(std::size(kKeywordRows));
static_assert(kKeywordCount == 104, "Part 2.1 has 104 keywords");

constexpr std::array<TPasKeyword, kKeywordCount> kKeywords = [] {
    std::array<TPasKeyword, kKeywordCount> keywords{};
    for (int i = 0; i < kKeywordCount; ++i)
        keywords[i] = {std::string_view(kKeywordRows[i].Spelling, kKeywordRows[i].Length),
                       kKeywordRows[i].Hash, kKeywordRows[i].Kind};
    return keywords;
}();

// The keywords selected by a hash: up to three indexes into kKeywordRows, plus one, 0 ending.
constexpr int kHashLimit = 1088;  // the largest keyword hash is 1087
constexpr int kMaxSharing = 3;
using THashSlots = std::array<uint8_t, kMaxSharing>;

constexpr std::array<THashSlots, kHashLimit> kByHash = [] {
    std::array<THashSlots, kHashLimit> byHash{};
    for (int i = 0; i < kKeywordCount; ++i) {
        THashSlots& slots = byHash[kKeywordRows[i].Hash];
        int n = 0;
        while (slots[n] != 0) ++n;  // a fourth sharer would fail the constant evaluation
        slots[n] = uint8_t(i + 1);
    }
    return byHash;
}();

// --- Character classes -------------------------------------------------------

enum TCharClass : uint8_t {
    ccEnd, ccSpace, ccLF, ccCR, ccLetter, ccDigit, ccQuote, ccHash, ccDollar,
    ccOpenParen, ccSlash, ccOpenBrace, ccDot, ccColon, ccLess, ccGreater, ccSingle,
};

struct TCharTables {
    TCharClass Class[256];
    TPasTokenKind Single[256];  // the kind of a one-character token of class ccSingle
    uint8_t IdentUpper[256];    // an identifier character in upper case; 0 for the others
    bool Digit[256];
    bool HexDigit[256];
    bool Space[256];
    bool NumberPart[256];       // digits and the exponent letters
};

constexpr TCharTables MakeCharTables() {
    TCharTables t{};
    for (int c = 0; c < 256; ++c) {
        t.Class[c] = ccSingle;
        t.Single[c] = tkInvalidChar;  // "|", "}", DEL, 128 to 255
    }
    for (int c = 1; c <= 32; ++c) {
        t.Class[c] = ccSpace;
        t.Space[c] = true;
    }
    t.Space[10] = t.Space[13] = false;
    t.Class[0] = ccEnd;
    t.Class[10] = ccLF;
    t.Class[13] = ccCR;
    for (int c = 'A'; c <= 'Z'; ++c) {
        t.Class[c] = t.Class[c + 32] = ccLetter;
        t.IdentUpper[c] = t.IdentUpper[c + 32] = uint8_t(c);
    }
    t.Class['_'] = ccLetter;
    t.IdentUpper['_'] = '_';
    for (int c = '0'; c <= '9'; ++c) {
        t.Class[c] = ccDigit;
        t.IdentUpper[c] = uint8_t(c);
        t.Digit[c] = t.HexDigit[c] = t.NumberPart[c] = true;
    }
    for (int c = 'A'; c <= 'F'; ++c) t.HexDigit[c] = t.HexDigit[c + 32] = true;
    t.NumberPart['E'] = t.NumberPart['e'] = true;
    t.Class['\''] = ccQuote;
    t.Class['#'] = ccHash;
    t.Class['$'] = ccDollar;
    t.Class['('] = ccOpenParen;
    t.Class['/'] = ccSlash;
    t.Class['{'] = ccOpenBrace;
    t.Class['.'] = ccDot;
    t.Class[':'] = ccColon;
    t.Class['<'] = ccLess;
    t.Class['>'] = ccGreater;
    t.Single[')'] = tkCloseParen;
    t.Single['*'] = tkAsterisk;
    t.Single['+'] = tkPlus;
    t.Single[','] = tkComma;
    t.Single['-'] = tkMinus;
    t.Single[';'] = tkSemicolon;
    t.Single['='] = tkEqual;
    t.Single['['] = tkOpenBracket;
    t.Single[']'] = tkCloseBracket;
    for (unsigned char c : std::string_view("!\"%&?@\\^`~")) t.Single[c] = tkSymbol;
    return t;
}

constexpr TCharTables kChars = MakeCharTables();

using TText = const unsigned char*;

// --- The small readers: each starts at s[p], the character that chose it, and
// --- returns the position after the token.

// s[p] is a letter or "_"; Hash gets the keyword hash of the identifier.
int32_t ScanIdentifier(TText s, int32_t p, uint32_t& Hash) {
    uint32_t sum = 0;
    while (uint8_t u = kChars.IdentUpper[s[p]]) {
        sum += u;
        ++p;
    }
    Hash = sum;
    return p;
}

// s[p] is a digit; Kind becomes tkFloat once a decimal point is taken.
int32_t ScanNumber(TText s, int32_t p, TPasTokenKind& Kind) {
    Kind = tkNumber;
    for (++p;; ++p) {
        if (kChars.NumberPart[s[p]]) continue;
        if (s[p] != '.' || s[p + 1] == '.') return p;
        Kind = tkFloat;
    }
}

// s[p] is the opening quote; Kind becomes tkUnterminatedString at a line end or the text's end.
int32_t ScanString(TText s, int32_t p, TPasTokenKind& Kind) {
    Kind = tkQuotedString;
    p += (s[p + 1] == '\'' && s[p + 2] == '\'') ? 3 : 1;
    for (;; ++p) {
        switch (s[p]) {
        case '\'': return p + 1;
        case 0: Kind = tkUnterminatedString; return p;
        case '\r':
        case '\n': Kind = tkUnterminatedString; return p + 1;
        default: break;
        }
    }
}

// s[p] is "#" or "$"; takes the digits of the table given.
int32_t ScanDigits(TText s, int32_t p, const bool (&Digits)[256]) {
    for (++p; Digits[s[p]]; ++p) {}
    return p;
}

int32_t ScanWhitespace(TText s, int32_t p) {
    for (++p; kChars.Space[s[p]]; ++p) {}
    return p;
}

// s[p] is in a line comment: the position of the CR, LF or NUL that ends it.
int32_t ScanLineCommentEnd(TText s, int32_t p) {
    for (;; ++p) {
        const unsigned char c = s[p];
        if (c <= '\r' && (c == '\r' || c == '\n' || c == 0)) return p;
    }
}

// s[p] is in a brace or paren comment: the position of the first CR, LF, NUL or closer.
int32_t ScanBlockCommentStop(TText s, int32_t p, TCommentState State) {
    const unsigned char closer = State == csBrace ? '}' : '*';
    for (;; ++p) {
        const unsigned char c = s[p];
        if (c == closer) {
            if (State == csBrace || s[p + 1] == ')') return p;
        } else if (c <= '\r' && (c == '\r' || c == '\n' || c == 0)) {
            return p;
        }
    }
}

}  // namespace

// --- Kind table --------------------------------------------------------------

const char* TokenKindName(TPasTokenKind Kind) {
    return Kind < PasTokenKindCount ? kKindNames[Kind] : "";
}

bool IsFillerKind(TPasTokenKind Kind) {
    return Kind < PasTokenKindCount && kFiller[Kind];
}

std::span<const TPasKeyword> PasKeywords() { return kKeywords; }

int32_t KeywordHash(std::string_view Identifier) {
    int32_t sum = 0;
    for (char c : Identifier) sum += static_cast<unsigned char>(UpperAscii(c));
    return sum;
}

// --- TmPasToken --------------------------------------------------------------

std::string TmPasToken::GetTokenText() const { return std::string(GetTokenView()); }

std::string_view TmPasToken::GetTokenView() const {
    if (!Source || Length <= 0) return {};
    return std::string_view(Source + Position, size_t(Length));
}

// --- TmPasParser -------------------------------------------------------------

void TmPasParser::SetSourceText(const char* Text) {
    FSource = Text ? Text : "";
    FToken.Source = FSource;
    FReadPos = 0;
    FCommentState = csNone;
}

void TmPasParser::SeekTo(int32_t Pos) {
    FReadPos = Pos;
    FCommentState = csNone;
    ReadToken();
}

void TmPasParser::SkipToKind(TPasTokenKind K) {
    do ReadToken();
    while (FToken.Kind != K && FToken.Kind != tkEndOfText);
}

void TmPasParser::ReadNonFiller() {
    do ReadToken();
    while (IsFiller());
}

void TmPasParser::ReadToken() {
    const TText s = reinterpret_cast<TText>(FSource);
    int32_t p = FReadPos;
    while (s[p] == '\n' && FCommentState == csNone) ++p;  // an LF outside comments is no token
    FToken.Position = p;
    if (s[p] == 0) {
        FReadPos = p;
        FToken.Kind = tkEndOfText;
        FToken.Length = 0;
        return;
    }
    if (FCommentState != csNone) {
        FReadPos = p;
        ReadCommentPiece();
        return;
    }

    TPasTokenKind kind;
    int32_t end = p + 1;
    switch (kChars.Class[s[p]]) {
    case ccSpace: kind = tkWhitespace; end = ScanWhitespace(s, p); break;
    case ccCR: kind = tkLineBreak; end = p + 2; break;  // the CR only is taken: see below
    case ccHash: kind = tkCharCode; end = ScanDigits(s, p, kChars.Digit); break;
    case ccDollar: kind = tkHexNumber; end = ScanDigits(s, p, kChars.HexDigit); break;
    case ccQuote: end = ScanString(s, p, kind); break;
    case ccDigit: end = ScanNumber(s, p, kind); break;
    case ccLetter: {
        uint32_t hash;
        end = ScanIdentifier(s, p, hash);
        FToken.Length = end - p;
        kind = ClassifyIdentifier(hash);
        break;
    }
    case ccOpenParen:
        if (s[p + 1] == '*') {
            FCommentState = csParen;
            FReadPos = p;
            ReadCommentPiece();
            return;
        }
        if (s[p + 1] == '.') kind = tkOpenBracket, end = p + 2;
        else kind = tkOpenParen;
        break;
    case ccSlash:
        if (s[p + 1] == '/') {
            FCommentState = csLine;
            FReadPos = p;
            ReadCommentPiece();
            return;
        }
        kind = tkSymbol;
        break;
    case ccOpenBrace:
        FCommentState = csBrace;
        FReadPos = p;
        ReadCommentPiece();
        return;
    case ccDot:
        if (s[p + 1] == ')') kind = tkCloseBracket, end = p + 2;
        else kind = tkDot;
        break;
    case ccColon:
        if (s[p + 1] == '=') kind = tkAssign, end = p + 2;
        else kind = tkColon;
        break;
    case ccLess:
        if (s[p + 1] == '=') kind = tkLessEqual, end = p + 2;
        else if (s[p + 1] == '>') kind = tkNotEqual, end = p + 2;
        else kind = tkLess;
        break;
    case ccGreater:
        if (s[p + 1] == '=') kind = tkGreaterEqual, end = p + 2;
        else kind = tkGreater;
        break;
    case ccSingle: kind = kChars.Single[s[p]]; break;
    case ccEnd:
    case ccLF:
    default: kind = tkInvalidChar; break;  // handled above; keeps the compiler content
    }
    FToken.Kind = kind;
    FToken.Length = end - p;
    // A CR line break counts two characters whatever follows, but the reading goes on
    // right after the CR, so an LF after it is absorbed by the next read.
    FReadPos = kind == tkLineBreak ? p + 1 : end;
}

void TmPasParser::ReadCommentPiece() {
    const TText s = reinterpret_cast<TText>(FSource);
    int32_t start = FReadPos;
    if (FCommentState == csLine) {
        const int32_t stop = ScanLineCommentEnd(s, start);
        if (s[stop] != 0) FCommentState = csNone;  // the CR or LF comes as a token of its own
        FToken.Kind = tkLineComment;
        FToken.Position = start;
        FToken.Length = stop - start;
        FReadPos = stop;
        return;
    }
    const TPasTokenKind kind = FCommentState == csParen ? tkParenComment : tkBraceComment;
    // The opener belongs to the first piece, so the star of "(*" can also close the comment.
    int32_t stop = ScanBlockCommentStop(s, start, FCommentState);
    while (s[stop] == '\n') {  // the piece starts afresh after each LF
        start = stop + 1;
        stop = ScanBlockCommentStop(s, start, FCommentState);
    }
    FToken.Position = start;
    switch (s[stop]) {
    case '\r':
        if (stop == start) {
            FToken.Kind = tkCommentLineBreak;
            FToken.Length = 2;
            FReadPos = start + 1;
        } else {
            FToken.Kind = kind;
            FToken.Length = stop - start;
            FReadPos = stop;
        }
        return;
    case 0:
        FToken.Kind = kind;
        FToken.Length = stop - start;
        FReadPos = stop;
        return;
    default: {  // the closer: "}" or "*)"
        const int32_t end = stop + (FCommentState == csBrace ? 1 : 2);
        FCommentState = csNone;
        FToken.Kind = kind;
        FToken.Length = end - start;
        FReadPos = end;
        return;
    }
    }
}

TPasTokenKind TmPasParser::ClassifyIdentifier(uint32_t Hash) const {
    if (Hash >= uint32_t(kHashLimit)) return tkIdentifier;
    const TText text = reinterpret_cast<TText>(FSource) + FToken.Position;
    const int32_t length = FToken.Length;
    for (uint8_t slot : kByHash[Hash]) {
        if (slot == 0) break;
        const TKeywordRow& row = kKeywordRows[slot - 1];
        if (row.Length != length) continue;
        int32_t i = 0;
        while (i < length && kChars.IdentUpper[text[i]] == uint8_t(row.Spelling[i])) ++i;
        if (i == length) return row.Kind;
    }
    return tkIdentifier;
}
