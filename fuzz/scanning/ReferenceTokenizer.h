/*
 * Splits a NUL-terminated Pascal text into tokens, one for each Read, leaving the result in Kind,
 * Position and Length. ReadPos and State carry over to the next call: where to go on, and which
 * comment is still open. Read goes on with an open comment or picks the token by its first
 * character; comments go through CommentPiece, which gives out at most one line at a time, and
 * words through Classify. The text is not copied, so it has to outlive the object.
 */
#pragma once
// The token rules (a line comment ends before a CR or an LF) read as literally as possible,
// one character at a time, for the fuzzer to hold the tokenizer against. Slow on purpose.

#include "scanning/PasTokenizer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

class TReferenceTokenizer {
public:
    explicit TReferenceTokenizer(const char* Text) : S(Text) {}
    // Forgets any open comment and reads the token there at once, so a position inside a comment
    // is read as code. Pos has to lie between 0 and the terminating NUL.
    void SeekTo(int32_t Pos) {
        ReadPos = Pos;
        State = csNone;
        Read();
    }
    void Read();

    TPasTokenKind Kind = tkNone;
    int32_t Position = 0, Length = 0;
    TCommentState State = csNone;
    int32_t ReadPos = 0;

private:
    unsigned char At(int32_t i) const { return static_cast<unsigned char>(S[i]); }
    void CommentPiece();
    TPasTokenKind Classify() const;
    const char* S;
};

// Works on the token at Position and Length, so Read sets both first. Only a to z are folded, and
// a keyword's spelling has to be upper case to be found.
inline TPasTokenKind TReferenceTokenizer::Classify() const {
    static const std::map<std::string, TPasTokenKind> keywords = [] {
        std::map<std::string, TPasTokenKind> m;
        for (const TPasKeyword& k : PasKeywords()) m[std::string(k.Spelling)] = k.Kind;
        return m;
    }();
    std::string upper(S + Position, size_t(Length));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    auto found = keywords.find(upper);
    return found == keywords.end() ? tkIdentifier : found->second;
}

inline void TReferenceTokenizer::CommentPiece() {
    for (;;) {  // once more after each LF
        Position = ReadPos;
        Kind = State == csParen ? tkParenComment : State == csBrace ? tkBraceComment : tkLineComment;
        int32_t i = ReadPos;
        if (State == csLine) {
            while (At(i) != '\r' && At(i) != '\n' && At(i) != 0) ++i;
            if (At(i) != 0) State = csNone;
            Length = i - Position;
            ReadPos = i;
            return;
        }
        for (;; ++i) {
            if (State == csBrace && At(i) == '}') {
                State = csNone;
                Length = i + 1 - Position;
                ReadPos = i + 1;
                return;
            }
            if (State == csParen && At(i) == '*' && At(i + 1) == ')') {
                State = csNone;
                Length = i + 2 - Position;
                ReadPos = i + 2;
                return;
            }
            if (At(i) == '\r') {
                // A CR ends the piece before it and is a token of its own on the next call:
                // "{a\r\nb}" gives "{a", the break, then "b}".
                if (i == Position) {
                    Kind = tkCommentLineBreak;
                    Length = 2;
                    ReadPos = i + 1;
                } else {
                    Length = i - Position;
                    ReadPos = i;
                }
                return;
            }
            // An LF drops what this call has scanned and starts the piece again after it: "{a\nb}"
            // gives only "b}", at position 3.
            if (At(i) == '\n') break;
            if (At(i) == 0) {
                Length = i - Position;
                ReadPos = i;
                return;
            }
        }
        ReadPos = i + 1;
    }
}

inline void TReferenceTokenizer::Read() {
    for (;;) {
        // Tested before State, so a comment left open still ends in tkEndOfText, and reading again
        // gives the same.
        if (At(ReadPos) == 0) {
            Kind = tkEndOfText;
            Length = 0;
            Position = ReadPos;
            return;
        }
        Position = ReadPos;
        if (State != csNone) return CommentPiece();
        if (At(ReadPos) != '\n') break;
        ++ReadPos;
    }
    const unsigned char c = At(ReadPos);
    int32_t n = 1;
    // strchr also finds the NUL that ends the set, so 0 is ruled out first.
    auto is = [](unsigned char x, const char* set) { return x != 0 && std::strchr(set, x) != nullptr; };
    auto space = [](unsigned char x) { return x >= 1 && x <= 32 && x != 10 && x != 13; };
    auto digit = [](unsigned char x) { return x >= '0' && x <= '9'; };
    auto letter = [](unsigned char x) { return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || x == '_'; };
    auto hex = [&](unsigned char x) { return digit(x) || is(x, "ABCDEFabcdef"); };
    auto next = [&](int32_t k) { return At(ReadPos + k); };
    if (space(c)) {
        Kind = tkWhitespace;
        while (space(next(n))) ++n;
    } else if (c == '\r') {
        Kind = tkLineBreak;
        // The length counts a CR LF pair but ReadPos passes only the CR; the next Read skips the
        // LF. A lone CR gets length 2 as well.
        Length = 2;
        ReadPos += 1;
        return;
    } else if (c == '#') {
        Kind = tkCharCode;
        while (digit(next(n))) ++n;
    } else if (c == '$') {
        Kind = tkHexNumber;
        while (hex(next(n))) ++n;
    } else if (c == '\'') {
        Kind = tkQuotedString;
        // Three quotes in a row open a string that starts with a quote: '''' is one token of 4.
        // Later doubled quotes split it: 'it''s' gives 'it' and 's'.
        if (next(1) == '\'' && next(2) == '\'') n = 3;
        for (;;) {
            if (next(n) == '\'') {
                ++n;
                break;
            }
            if (next(n) == 0) {
                Kind = tkUnterminatedString;
                break;
            }
            // The line-end character becomes part of the unterminated string, so a CR here gives
            // no tkLineBreak.
            if (next(n) == '\r' || next(n) == '\n') {
                Kind = tkUnterminatedString;
                ++n;
                break;
            }
            ++n;
        }
    } else if (c == '(' && next(1) == '*') {
        State = csParen;
        return CommentPiece();
    } else if (c == '(' && next(1) == '.') {
        Kind = tkOpenBracket;
        n = 2;
    } else if (c == '/' && next(1) == '/') {
        State = csLine;
        return CommentPiece();
    } else if (c == '{') {
        State = csBrace;
        return CommentPiece();
    } else if (digit(c)) {
        Kind = tkNumber;
        for (;;) {
            // An exponent letter keeps tkNumber, and a sign ends the token. A dot makes it a float
            // unless another dot follows: "1..5" starts with the number "1".
            if (digit(next(n)) || next(n) == 'E' || next(n) == 'e')
                ++n;
            else if (next(n) == '.' && next(n + 1) != '.') {
                Kind = tkFloat;
                ++n;
            } else
                break;
        }
    } else if (letter(c)) {
        while (letter(next(n)) || digit(next(n))) ++n;
        // Classify reads Length, which the common end below would set too late.
        Length = n;
        Kind = Classify();
    } else if (c == '.' && next(1) == ')') {
        Kind = tkCloseBracket;
        n = 2;
    } else if (c == ':' && next(1) == '=') {
        Kind = tkAssign;
        n = 2;
    } else if (c == '<' && next(1) == '=') {
        Kind = tkLessEqual;
        n = 2;
    } else if (c == '<' && next(1) == '>') {
        Kind = tkNotEqual;
        n = 2;
    } else if (c == '>' && next(1) == '=') {
        Kind = tkGreaterEqual;
        n = 2;
    } else {
        static const std::map<unsigned char, TPasTokenKind> singles = {
            {'(', tkOpenParen}, {')', tkCloseParen}, {'*', tkAsterisk},    {'+', tkPlus},         {',', tkComma},
            {'-', tkMinus},     {'.', tkDot},        {':', tkColon},       {';', tkSemicolon},    {'<', tkLess},
            {'=', tkEqual},     {'>', tkGreater},    {'[', tkOpenBracket}, {']', tkCloseBracket}, {'/', tkSymbol}};
        auto found = singles.find(c);
        if (found != singles.end())
            Kind = found->second;
        else if (is(c, "!\"%&?@\\^`~"))
            Kind = tkSymbol;
        else
            Kind = tkInvalidChar;
    }
    Length = n;
    ReadPos += n;
}
