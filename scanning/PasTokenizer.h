#pragma once
// The Pascal tokenizer. TmPasParser cuts a NUL-terminated 8-bit text into tokens,
// filler (comments, whitespace, line breaks) included, and TmPasToken is the token just read.
// The token kinds are written once, in PasTokenKinds.def.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum TPasTokenKind : uint8_t {
#define PAS_TOKEN(Name) tk##Name,
#define PAS_KEYWORD(Name) tk##Name,
#include "scanning/PasTokenKinds.def"
};

inline constexpr int PasTokenKindCount = 0
#define PAS_TOKEN(Name) +1
#define PAS_KEYWORD(Name) +1
#include "scanning/PasTokenKinds.def"
    ;

// The kind's name as the source spells it: "tkIdentifier"; "" for a value out of range.
const char* TokenKindName(TPasTokenKind Kind);
// Comments, whitespace and line breaks: the tokens a client usually skips.
bool IsFillerKind(TPasTokenKind Kind);

// 'a'..'z' to 'A'..'Z', every other byte as it is. Scanning depends on the standard library alone,
// so it keeps this fold of its own instead of the runtime library's UpCase.
constexpr char UpperAscii(char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; }

// One row of the keyword table; Hash is the sum of the character codes of Spelling.
struct TPasKeyword {
    std::string_view Spelling;  // upper case
    int32_t Hash;
    TPasTokenKind Kind;
};
// The keywords, in the order of PasTokenKinds.def.
std::span<const TPasKeyword> PasKeywords();
// The keyword hash of an identifier: the sum of the codes of its letters in upper case,
// digits and "_" included.
int32_t KeywordHash(std::string_view Identifier);

enum TCommentState : uint8_t { csNone, csParen, csBrace, csLine };

// The token just read; one per tokenizer, overwritten by every read.
class TmPasToken {
public:
    TPasTokenKind Kind = tkNone;
    int32_t Position = 0;
    int32_t Length = 0;
    const char* Source = nullptr;  // the text being read; not owned

    // The Length characters of Source that start at Position.
    std::string GetTokenText() const;
    // The same characters without a copy; valid while Source is.
    std::string_view GetTokenView() const;
};

class TmPasParser {
public:
    TmPasParser() = default;
    TmPasParser(const TmPasParser&) = delete;
    TmPasParser& operator=(const TmPasParser&) = delete;

    // The text must outlive the reading and stay unchanged; it ends at its first NUL.
    // Restarts at position 0 outside any comment; reads nothing.
    void SetSourceText(const char* Text);
    // Reads the token that starts at Pos (0 to the length of the text), outside any comment,
    // or inside the comment that State names, as when a text is read a line at a time.
    void SeekTo(int32_t Pos, TCommentState State = csNone);
    // Reads the token at ReadPos; at the end of the text, tkEndOfText again and again.
    void ReadToken();
    // Reads at least one token, until one of kind K or tkEndOfText.
    void SkipToKind(TPasTokenKind K);
    bool IsFiller() const { return IsFillerKind(FToken.Kind); }
    // Reads at least one token, until one that is no filler.
    void ReadNonFiller();

    const TmPasToken& Token() const { return FToken; }
    TCommentState CommentState() const { return FCommentState; }
    int32_t ReadPos() const { return FReadPos; }

private:
    // Continues the comment that FCommentState names from FReadPos: one piece of it.
    void ReadCommentPiece();
    // Opens a comment whose opener starts at Opener and reads its first piece.
    void StartComment(TCommentState State, int32_t Opener);
    // The keyword that the identifier of Length characters at Text is, or tkIdentifier:
    // the keywords whose hash is Hash, compared with it exactly.
    static TPasTokenKind ClassifyIdentifier(const unsigned char* Text, int32_t Length, uint32_t Hash);
    // The one place a token is formed: Length characters at Position, the reading going on at Next.
    void SetToken(TPasTokenKind Kind, int32_t Position, int32_t Length, int32_t Next) {
        FToken.Kind = Kind;
        FToken.Position = Position;
        FToken.Length = Length;
        FReadPos = Next;
    }

    TmPasToken FToken;
    TCommentState FCommentState = csNone;
    const char* FSource = "";
    int32_t FReadPos = 0;
    int32_t FLength = 0;  // up to the first NUL
};
