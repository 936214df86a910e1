/*
 * Reads a text into a flat list of tokens and compares such lists for gtest, so that a failed
 * check names the first index that differs and prints the whole list read. Both comparisons get
 * their tokens from Tokenize, which drives a parser up to its end token. The other functions turn
 * case data into test names, line-end variants and character offsets, so one fixture can serve
 * several line-end styles.
 */
#include "tests/scanning/ScanningTestSupport.h"

#include <sstream>

std::vector<TTok> Tokenize(const std::string& Text) {
    std::vector<TTok> tokens;
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    // The reference is taken once, so the loop relies on ReadToken updating this same object in
    // place.
    const TmPasToken& token = parser.Token();
    // The size bound ends the loop even if no end token arrives: a text of 3 characters gives at
    // most 5 entries.
    do {
        parser.ReadToken();
        tokens.push_back({token.Kind, token.Position, token.Length});
    } while (token.Kind != tkEndOfText && tokens.size() <= Text.size() + 1);
    return tokens;
}

namespace {

std::string Describe(const TTok& t) {
    std::ostringstream s;
    s << TokenKindName(t.Kind) << " " << t.Position << " " << t.Length;
    return s.str();
}

std::string Listing(const std::vector<TTok>& tokens) {
    std::string all;
    for (const TTok& t : tokens) all += "\n    " + Describe(t);
    return all;
}

}  // namespace

::testing::AssertionResult TokensAre(const std::string& Text, const std::vector<TTok>& Expected) {
    const std::vector<TTok> actual = Tokenize(Text);
    // Running to the longer length makes a missing or an extra token at the end a difference too.
    for (size_t i = 0; i < std::max(actual.size(), Expected.size()); ++i) {
        if (i < actual.size() && i < Expected.size() && actual[i] == Expected[i]) continue;
        auto failure = ::testing::AssertionFailure();
        failure << "token " << i << " differs: expected "
                << (i < Expected.size() ? Describe(Expected[i]) : "no more tokens") << ", read "
                << (i < actual.size() ? Describe(actual[i]) : "no more tokens")
                << "\n  all tokens read:" << Listing(actual);
        return failure;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult KindsAre(const std::string& Text, std::initializer_list<TPasTokenKind> Expected) {
    std::vector<TTok> actual = Tokenize(Text);
    // Tokenize pushes before it tests its condition, so there is at least one entry to pop, even
    // for an empty text.
    actual.pop_back();  // tkEndOfText
    const std::vector<TPasTokenKind> expected(Expected);
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (i < actual.size() && i < expected.size() && actual[i].Kind == expected[i]) continue;
        auto failure = ::testing::AssertionFailure();
        failure << "token " << i << " differs: expected "
                << (i < expected.size() ? TokenKindName(expected[i]) : "no more tokens") << ", read "
                << (i < actual.size() ? Describe(actual[i]) : "no more tokens")
                << "\n  all tokens read:" << Listing(actual);
        return failure;
    }
    return ::testing::AssertionSuccess();
}

std::string CaseName(std::string_view Description) {
    std::string name;
    for (char c : Description) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // One byte gives one character, so "a b" and "a-b" both become "a_b"; descriptions in one
        // suite must differ in more than punctuation.
        name += alnum ? c : '_';
    }
    return name;
}

const char* LineEndName(TLineEnd LineEnd) {
    switch (LineEnd) {
        case TLineEnd::LF:
            return "LF";
        case TLineEnd::CRLF:
            return "CRLF";
        case TLineEnd::CR:
            return "CR";
    }
    return "";
}

std::string WithLineEnds(std::string_view Text, TLineEnd LineEnd) {
    const std::string_view eol = LineEnd == TLineEnd::LF ? "\n" : LineEnd == TLineEnd::CRLF ? "\r\n" : "\r";
    std::string out;
    for (char c : Text) {
        if (c == '\n')
            out += eol;
        else
            out += c;
    }
    return out;
}

int32_t StartOf(const std::string& Text, std::string_view Word, int Nth) {
    size_t at = std::string::npos;
    for (int i = 0; i < Nth; ++i) {
        // The search resumes one character after the last match, so overlapping matches count: the
        // second "aa" in "aaa" is at 1.
        at = Text.find(Word, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) return -1;
    }
    return int32_t(at);
}

int32_t EndOf(const std::string& Text, std::string_view Word, int Nth) {
    const int32_t start = StartOf(Text, Word, Nth);
    return start < 0 ? -1 : start + int32_t(Word.size());
}
