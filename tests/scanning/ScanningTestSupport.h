#pragma once
// Helpers for the scanning tests: reading a text into tokens, comparing token lists with a
// message that names the first token that differed, and fixtures in each line-end style.

#include "scanning/PasTokenizer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct TTok {
    TPasTokenKind Kind;
    int32_t Position;
    int32_t Length;
    friend bool operator==(const TTok&, const TTok&) = default;
};

// Every token of Text from its start, the closing tkEndOfText included.
std::vector<TTok> Tokenize(const std::string& Text);

// Compares the whole token list (tkEndOfText included) with Expected.
::testing::AssertionResult TokensAre(const std::string& Text, const std::vector<TTok>& Expected);
// Compares the kinds only, tkEndOfText left out.
::testing::AssertionResult KindsAre(const std::string& Text, std::initializer_list<TPasTokenKind> Expected);

#define ExpectTokens(Text, ...) EXPECT_TRUE(TokensAre(Text, __VA_ARGS__))
#define ExpectKinds(Text, ...) EXPECT_TRUE(KindsAre(Text, __VA_ARGS__))

// A test name out of a case's description: letters and digits, the rest "_".
std::string CaseName(std::string_view Description);

enum class TLineEnd { LF, CRLF, CR };
const char* LineEndName(TLineEnd LineEnd);
// Text written with "\n" line ends, in the line-end style given.
std::string WithLineEnds(std::string_view Text, TLineEnd LineEnd);

// The start of the Nth occurrence (1-based) of Word in Text, -1 when there is none.
int32_t StartOf(const std::string& Text, std::string_view Word, int Nth = 1);
// The position just after it.
int32_t EndOf(const std::string& Text, std::string_view Word, int Nth = 1);
