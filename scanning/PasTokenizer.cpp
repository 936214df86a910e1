#include "scanning/PasTokenizer.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// --- The kinds' table, made from PasTokenKinds.def ---------------------------

constexpr const char* kKindNames[] = {
#define PAS_TOKEN(Name) "tk" #Name,
#define PAS_KEYWORD(Name) "tk" #Name,
#include "scanning/PasTokenKinds.def"
};

constexpr std::array<bool, PasTokenKindCount> kFiller = [] {
    std::array<bool, PasTokenKindCount> filler{};
#define PAS_FILLER(Name) filler[tk##Name] = true;
#include "scanning/PasTokenKinds.def"
    return filler;
}();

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

constexpr std::array<TPasKeyword, kKeywordCount> kKeywords = [] {
    std::array<TPasKeyword, kKeywordCount> keywords{};
    for (int i = 0; i < kKeywordCount; ++i)
        keywords[i] = {std::string_view(kKeywordRows[i].Spelling, kKeywordRows[i].Length), kKeywordRows[i].Hash,
                       kKeywordRows[i].Kind};
    return keywords;
}();

// The keywords selected by a hash: up to three indexes into kKeywordRows, plus one, 0 ending.
constexpr int kHashLimit = [] {
    int largest = 0;
    for (const TKeywordRow& row : kKeywordRows) largest = row.Hash > largest ? row.Hash : largest;
    return largest + 1;
}();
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

// The punctuators of two characters, alternative spellings included.
struct TPair {
    unsigned char First, Second;
    TPasTokenKind Kind;
};

constexpr TPair kPairCandidates[] = {
#define PAS_PUNCTUATOR(Name, Spelling) {Spelling[0], Spelling[1], sizeof(Spelling) == 3 ? tk##Name : tkNone},
#define PAS_ALTERNATIVE(Name, Spelling) {Spelling[0], Spelling[1], tk##Name},
#include "scanning/PasTokenKinds.def"
};

constexpr int kPairCount = [] {
    int n = 0;
    for (const TPair& pair : kPairCandidates) n += pair.Kind != tkNone;
    return n;
}();

constexpr std::array<TPair, kPairCount> kPairs = [] {
    std::array<TPair, kPairCount> pairs{};
    int n = 0;
    for (const TPair& pair : kPairCandidates)
        if (pair.Kind != tkNone) pairs[n++] = pair;
    return pairs;
}();

// --- Character classes -------------------------------------------------------

struct TCharTables {
    TPasTokenKind Single[256];  // the kind of a token of one character that stands for itself
    // The punctuator of two that a character and the next spell, tkNone for none: row 0 for a
    // character that begins none, else the row that PairRow gives.
    uint8_t PairRow[256];
    TPasTokenKind PairKinds[kPairCount + 1][256];
    uint8_t IdentUpper[256];  // an identifier character in upper case; 0 for the others
    bool Digit[256];
    bool HexDigit[256];
    bool Space[256];
    bool NumberPart[256];  // digits and the exponent letters
};

constexpr TCharTables MakeCharTables() {
    TCharTables t{};
    for (int c = 0; c < 256; ++c) t.Single[c] = tkInvalidChar;  // "|", "}", DEL, 128 to 255
    for (int c = 1; c <= 32; ++c) t.Space[c] = c != '\n' && c != '\r';
    for (int c = 'A'; c <= 'Z'; ++c) t.IdentUpper[c] = t.IdentUpper[c + 32] = uint8_t(c);
    t.IdentUpper['_'] = '_';
    for (int c = '0'; c <= '9'; ++c) {
        t.IdentUpper[c] = uint8_t(c);
        t.Digit[c] = t.HexDigit[c] = t.NumberPart[c] = true;
    }
    for (int c = 'A'; c <= 'F'; ++c) t.HexDigit[c] = t.HexDigit[c + 32] = true;
    t.NumberPart['E'] = t.NumberPart['e'] = true;
#define PAS_PUNCTUATOR(Name, Spelling) \
    if (sizeof(Spelling) == 2) t.Single[static_cast<unsigned char>(Spelling[0])] = tk##Name;
#define PAS_CHARACTERS(Name, Chars) \
    for (unsigned char c : std::string_view(Chars)) t.Single[c] = tk##Name;
#include "scanning/PasTokenKinds.def"
    int rows = 0;
    for (const TPair& pair : kPairs) {
        if (!t.PairRow[pair.First]) t.PairRow[pair.First] = uint8_t(++rows);
        t.PairKinds[t.PairRow[pair.First]][pair.Second] = pair.Kind;
    }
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
            case '\'':
                return p + 1;
            case 0:
                Kind = tkUnterminatedString;
                return p;
            case '\r':
            case '\n':
                Kind = tkUnterminatedString;
                return p + 1;
            default:
                break;
        }
    }
}

// s[p] is "#" or "$"; takes the digits of the table given.
int32_t ScanDigits(TText s, int32_t p, const bool (&Digits)[256]) {
    for (++p; Digits[s[p]]; ++p) {}
    return p;
}

// s[p] starts no other token: a punctuator of two characters where the table has one, else the
// character's own kind.
int32_t ScanPunctuator(TText s, int32_t p, TPasTokenKind& Kind) {
    if (const TPasTokenKind pair = kChars.PairKinds[kChars.PairRow[s[p]]][s[p + 1]]; pair != tkNone) {
        Kind = pair;
        return p + 2;
    }
    Kind = kChars.Single[s[p]];
    return p + 1;
}

int32_t ScanWhitespace(TText s, int32_t p) {
    for (++p; kChars.Space[s[p]]; ++p) {}
    return p;
}

// The first position from p on that holds Stop, a CR, an LF or the terminating NUL at Length.
// Comments make up much of real sources, so 16 characters are looked at in one step while
// they lie before Length.
int32_t FindCommentStop(TText s, int32_t p, int32_t Length, unsigned char Stop) {
#if defined(__SSE2__)
    const __m128i stop = _mm_set1_epi8(char(Stop)), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; p + 16 <= Length; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, stop), _mm_cmpeq_epi8(x, cr)), _mm_cmpeq_epi8(x, lf));
        if (const int bits = _mm_movemask_epi8(hits)) return p + __builtin_ctz(unsigned(bits));
    }
#endif
    for (;; ++p) {
        const unsigned char c = s[p];
        if (c == Stop || (c <= '\r' && (c == '\r' || c == '\n' || c == 0))) return p;
    }
}

// s[p] is in a line comment: the position of the CR, LF or NUL that ends it.
int32_t ScanLineCommentEnd(TText s, int32_t p, int32_t Length) { return FindCommentStop(s, p, Length, '\r'); }

// s[p] is in a brace or paren comment: the position of the first CR, LF, NUL or closer.
int32_t ScanBlockCommentStop(TText s, int32_t p, int32_t Length, TCommentState State) {
    if (State == csBrace) return FindCommentStop(s, p, Length, '}');
    for (;; ++p) {
        p = FindCommentStop(s, p, Length, '*');
        if (s[p] != '*' || s[p + 1] == ')') return p;
    }
}

}  // namespace

// --- Kind table --------------------------------------------------------------

const char* TokenKindName(TPasTokenKind Kind) { return Kind < PasTokenKindCount ? kKindNames[Kind] : ""; }

bool IsFillerKind(TPasTokenKind Kind) { return Kind < PasTokenKindCount && kFiller[Kind]; }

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
    FLength = int32_t(std::strlen(FSource));
    FToken.Source = FSource;
    FReadPos = 0;
    FCommentState = csNone;
}

void TmPasParser::SeekTo(int32_t Pos, TCommentState State) {
    FReadPos = Pos;
    FCommentState = State;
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

inline TPasTokenKind TmPasParser::ClassifyIdentifier(const unsigned char* Text, int32_t Length, uint32_t Hash) {
    if (Hash >= uint32_t(kHashLimit)) return tkIdentifier;
    for (uint8_t slot : kByHash[Hash]) {
        if (slot == 0) break;
        const TKeywordRow& row = kKeywordRows[slot - 1];
        if (row.Length != Length) continue;
        int32_t i = 0;
        while (i < Length && kChars.IdentUpper[Text[i]] == uint8_t(row.Spelling[i])) ++i;
        if (i == Length) return row.Kind;
    }
    return tkIdentifier;
}

// The case labels of the character groups that ReadToken dispatches on.
#define PAS_CASE_WHITESPACE \
    case 1:                 \
    case 2:                 \
    case 3:                 \
    case 4:                 \
    case 5:                 \
    case 6:                 \
    case 7:                 \
    case 8:                 \
    case 9:                 \
    case 11:                \
    case 12:                \
    case 14:                \
    case 15:                \
    case 16:                \
    case 17:                \
    case 18:                \
    case 19:                \
    case 20:                \
    case 21:                \
    case 22:                \
    case 23:                \
    case 24:                \
    case 25:                \
    case 26:                \
    case 27:                \
    case 28:                \
    case 29:                \
    case 30:                \
    case 31:                \
    case 32:
#define PAS_CASE_LETTER \
    case 'A':           \
    case 'B':           \
    case 'C':           \
    case 'D':           \
    case 'E':           \
    case 'F':           \
    case 'G':           \
    case 'H':           \
    case 'I':           \
    case 'J':           \
    case 'K':           \
    case 'L':           \
    case 'M':           \
    case 'N':           \
    case 'O':           \
    case 'P':           \
    case 'Q':           \
    case 'R':           \
    case 'S':           \
    case 'T':           \
    case 'U':           \
    case 'V':           \
    case 'W':           \
    case 'X':           \
    case 'Y':           \
    case 'Z':           \
    case 'a':           \
    case 'b':           \
    case 'c':           \
    case 'd':           \
    case 'e':           \
    case 'f':           \
    case 'g':           \
    case 'h':           \
    case 'i':           \
    case 'j':           \
    case 'k':           \
    case 'l':           \
    case 'm':           \
    case 'n':           \
    case 'o':           \
    case 'p':           \
    case 'q':           \
    case 'r':           \
    case 's':           \
    case 't':           \
    case 'u':           \
    case 'v':           \
    case 'w':           \
    case 'x':           \
    case 'y':           \
    case 'z':           \
    case '_':
#define PAS_CASE_DIGIT \
    case '0':          \
    case '1':          \
    case '2':          \
    case '3':          \
    case '4':          \
    case '5':          \
    case '6':          \
    case '7':          \
    case '8':          \
    case '9':

void TmPasParser::ReadToken() {
    const TText s = reinterpret_cast<TText>(FSource);
    int32_t p = FReadPos;
    if (FCommentState != csNone) {
        if (s[p] == 0) return SetToken(tkEndOfText, p, 0, p);
        return ReadCommentPiece();
    }
    while (s[p] == '\n') ++p;  // an LF outside comments is no token
    TPasTokenKind kind;
    int32_t end;
    switch (s[p]) {
        case 0:
            return SetToken(tkEndOfText, p, 0, p);
        case '\r':
            // A line break counts two characters whatever follows, but the reading goes on
            // right after the CR, so an LF after it is absorbed by the next read.
            return SetToken(tkLineBreak, p, 2, p + 1);
            PAS_CASE_WHITESPACE kind = tkWhitespace;
            end = ScanWhitespace(s, p);
            break;
            PAS_CASE_LETTER {
                uint32_t hash;
                end = ScanIdentifier(s, p, hash);
                kind = ClassifyIdentifier(s + p, end - p, hash);
                break;
            }
            PAS_CASE_DIGIT end = ScanNumber(s, p, kind);
            break;
        case '#':
            kind = tkCharCode;
            end = ScanDigits(s, p, kChars.Digit);
            break;
        case '$':
            kind = tkHexNumber;
            end = ScanDigits(s, p, kChars.HexDigit);
            break;
        case '\'':
            end = ScanString(s, p, kind);
            break;
        case '{':
            return StartComment(csBrace, p);
        case '(':
            if (s[p + 1] == '*') return StartComment(csParen, p);
            end = ScanPunctuator(s, p, kind);
            break;
        case '/':
            if (s[p + 1] == '/') return StartComment(csLine, p);
            end = ScanPunctuator(s, p, kind);
            break;
        default:
            end = ScanPunctuator(s, p, kind);
            break;
    }
    SetToken(kind, p, end - p, end);
}

void TmPasParser::StartComment(TCommentState State, int32_t Opener) {
    FCommentState = State;
    FReadPos = Opener;
    ReadCommentPiece();
}

void TmPasParser::ReadCommentPiece() {
    const TText s = reinterpret_cast<TText>(FSource);
    int32_t start = FReadPos;
    if (FCommentState == csLine) {
        const int32_t stop = ScanLineCommentEnd(s, start, FLength);
        if (s[stop] != 0) FCommentState = csNone;  // the CR or LF comes as a token of its own
        return SetToken(tkLineComment, start, stop - start, stop);
    }
    const TPasTokenKind kind = FCommentState == csParen ? tkParenComment : tkBraceComment;
    // The opener belongs to the first piece, so the star of "(*" can also close the comment.
    int32_t stop = ScanBlockCommentStop(s, start, FLength, FCommentState);
    while (s[stop] == '\n') {  // the piece starts afresh after each LF
        start = stop + 1;
        stop = ScanBlockCommentStop(s, start, FLength, FCommentState);
    }
    if (s[stop] == '\r' && stop == start) return SetToken(tkCommentLineBreak, start, 2, start + 1);
    if (s[stop] == '\r' || s[stop] == 0) return SetToken(kind, start, stop - start, stop);
    // The closer: "}" or "*)".
    const int32_t end = stop + (FCommentState == csBrace ? 1 : 2);
    FCommentState = csNone;
    SetToken(kind, start, end - start, end);
}
