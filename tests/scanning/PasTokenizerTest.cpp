// The tokenizer: a line comment ends before an LF as it does before a CR.

#include "tests/scanning/ScanningTestSupport.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace std::string_literals;

// A source text and the tokens it must yield, each as kind, zero-based position and length in
// bytes. Positions may leave gaps, since a plain line feed gets no token: "a\nb" gives identifiers
// at 0 and 2, and the LF at 1 belongs to neither.
struct TTokenCase {
    const char* Name;
    // A std::string rather than a C string, so that a row can hold a NUL: "ab\0cd"s keeps all five
    // characters, and the tokenizer must still stop at position 2.
    std::string Source;
    // A length can reach past the next token's position. A lone CR counts as a line break of
    // length 2, so "a\rb" gives the break at 1 with length 2 and the identifier at 2, not 3.
    // Adding position and length to find the next token would skip the b.
    std::vector<TTok> Expected;  // tkEndOfText included
};

// One row for each token rule and for each edge case that matters.
const std::vector<TTokenCase> kTokenCases = {
    // The end of the text.
    {"empty text", "", {{tkEndOfText, 0, 0}}},
    {"NUL in the middle ends the text", "ab\0cd"s, {{tkIdentifier, 0, 2}, {tkEndOfText, 2, 0}}},

    // Whitespace and line breaks.
    {"whitespace run of codes 1 to 9 11 12 14 to 32",
     "\x01\t\x0B\x0C\x0E\x1F x",
     {{tkWhitespace, 0, 7}, {tkIdentifier, 7, 1}, {tkEndOfText, 8, 0}}},
    {"LF is absorbed", "a\nb", {{tkIdentifier, 0, 1}, {tkIdentifier, 2, 1}, {tkEndOfText, 3, 0}}},
    {"LF only lines give no line break", "a\n\n\nb", {{tkIdentifier, 0, 1}, {tkIdentifier, 4, 1}, {tkEndOfText, 5, 0}}},
    {"LF at the end", "a\n", {{tkIdentifier, 0, 1}, {tkEndOfText, 2, 0}}},
    {"CR LF line break",
     "a\r\nb",
     {{tkIdentifier, 0, 1}, {tkLineBreak, 1, 2}, {tkIdentifier, 3, 1}, {tkEndOfText, 4, 0}}},
    {"CR only line break has length 2",
     "a\rb",
     {{tkIdentifier, 0, 1}, {tkLineBreak, 1, 2}, {tkIdentifier, 2, 1}, {tkEndOfText, 3, 0}}},
    {"CR as last character has length 2", "a\r", {{tkIdentifier, 0, 1}, {tkLineBreak, 1, 2}, {tkEndOfText, 2, 0}}},
    {"CR then whitespace",
     "\r \r",
     {{tkLineBreak, 0, 2}, {tkWhitespace, 1, 1}, {tkLineBreak, 2, 2}, {tkEndOfText, 3, 0}}},

    // Character codes and hexadecimal numbers.
    {"two character codes", "#13#10", {{tkCharCode, 0, 3}, {tkCharCode, 3, 3}, {tkEndOfText, 6, 0}}},
    {"hash alone is a character code", "#", {{tkCharCode, 0, 1}, {tkEndOfText, 1, 0}}},
    {"hash then hex number", "#$0D", {{tkCharCode, 0, 1}, {tkHexNumber, 1, 3}, {tkEndOfText, 4, 0}}},
    {"hex number takes both letter cases", "$FFaa0g", {{tkHexNumber, 0, 6}, {tkIdentifier, 6, 1}, {tkEndOfText, 7, 0}}},
    {"dollar alone is a hex number", "$", {{tkHexNumber, 0, 1}, {tkEndOfText, 1, 0}}},

    // Quoted strings.
    {"quoted string", "'abc'", {{tkQuotedString, 0, 5}, {tkEndOfText, 5, 0}}},
    {"empty string", "''", {{tkQuotedString, 0, 2}, {tkEndOfText, 2, 0}}},
    {"string of one quote", "''''", {{tkQuotedString, 0, 4}, {tkEndOfText, 4, 0}}},
    {"string beginning with a doubled quote", "'''abc'", {{tkQuotedString, 0, 7}, {tkEndOfText, 7, 0}}},
    {"doubled quote in the middle splits the string",
     "'it''s'",
     {{tkQuotedString, 0, 4}, {tkQuotedString, 4, 3}, {tkEndOfText, 7, 0}}},
    {"uses inside a string", "'uses'", {{tkQuotedString, 0, 6}, {tkEndOfText, 6, 0}}},
    {"unterminated string before CR LF takes the CR",
     "'abc\r\nx",
     {{tkUnterminatedString, 0, 5}, {tkIdentifier, 6, 1}, {tkEndOfText, 7, 0}}},
    {"unterminated string before LF takes the LF",
     "'abc\nx",
     {{tkUnterminatedString, 0, 5}, {tkIdentifier, 5, 1}, {tkEndOfText, 6, 0}}},
    {"unterminated string at the end of the text", "'abc", {{tkUnterminatedString, 0, 4}, {tkEndOfText, 4, 0}}},
    {"three quotes at the end", "'''", {{tkUnterminatedString, 0, 3}, {tkEndOfText, 3, 0}}},

    // Parentheses and paren comments.
    {"open and close paren",
     "(a)",
     {{tkOpenParen, 0, 1}, {tkIdentifier, 1, 1}, {tkCloseParen, 2, 1}, {tkEndOfText, 3, 0}}},
    {"paren star paren is a whole comment",
     "(*)a",
     {{tkParenComment, 0, 3}, {tkIdentifier, 3, 1}, {tkEndOfText, 4, 0}}},
    {"paren comment", "(* uses *)x", {{tkParenComment, 0, 10}, {tkIdentifier, 10, 1}, {tkEndOfText, 11, 0}}},
    {"paren comment ignores braces", "(* { *)}", {{tkParenComment, 0, 7}, {tkInvalidChar, 7, 1}, {tkEndOfText, 8, 0}}},
    {"paren comment over CR LF lines",
     "(* a\r\nb *)",
     {{tkParenComment, 0, 4}, {tkCommentLineBreak, 4, 2}, {tkParenComment, 6, 4}, {tkEndOfText, 10, 0}}},
    {"paren dot and dot paren are brackets",
     "(.a.)",
     {{tkOpenBracket, 0, 2}, {tkIdentifier, 2, 1}, {tkCloseBracket, 3, 2}, {tkEndOfText, 5, 0}}},
    {"number takes the dot of dot paren",
     "(.1.)",
     {{tkOpenBracket, 0, 2}, {tkFloat, 2, 2}, {tkCloseParen, 4, 1}, {tkEndOfText, 5, 0}}},
    {"brackets", "[]", {{tkOpenBracket, 0, 1}, {tkCloseBracket, 1, 1}, {tkEndOfText, 2, 0}}},

    // Slash and line comments.
    {"slash alone is a symbol",
     "a/b",
     {{tkIdentifier, 0, 1}, {tkSymbol, 1, 1}, {tkIdentifier, 2, 1}, {tkEndOfText, 3, 0}}},
    {"line comment before CR LF",
     "// c\r\nx",
     {{tkLineComment, 0, 4}, {tkLineBreak, 4, 2}, {tkIdentifier, 6, 1}, {tkEndOfText, 7, 0}}},
    {"line comment before CR",
     "// c\rx",
     {{tkLineComment, 0, 4}, {tkLineBreak, 4, 2}, {tkIdentifier, 5, 1}, {tkEndOfText, 6, 0}}},
    {"line comment ends before LF",
     "// c\nuses x",
     {{tkLineComment, 0, 4}, {tkUses, 5, 4}, {tkWhitespace, 9, 1}, {tkIdentifier, 10, 1}, {tkEndOfText, 11, 0}}},
    {"line comment at the end of the text",
     "x // c",
     {{tkIdentifier, 0, 1}, {tkWhitespace, 1, 1}, {tkLineComment, 2, 4}, {tkEndOfText, 6, 0}}},
    {"line comment holding braces", "//{\nx", {{tkLineComment, 0, 3}, {tkIdentifier, 4, 1}, {tkEndOfText, 5, 0}}},

    // Numbers.
    {"range of numbers",
     "1..10",
     {{tkNumber, 0, 1}, {tkDot, 1, 1}, {tkDot, 2, 1}, {tkNumber, 3, 2}, {tkEndOfText, 5, 0}}},
    {"float with exponent", "1.5e3", {{tkFloat, 0, 5}, {tkEndOfText, 5, 0}}},
    {"sign after the exponent is no part",
     "1E+5",
     {{tkNumber, 0, 2}, {tkPlus, 2, 1}, {tkNumber, 3, 1}, {tkEndOfText, 4, 0}}},
    {"several decimal points make one float", "1.2.3", {{tkFloat, 0, 5}, {tkEndOfText, 5, 0}}},
    {"number then letters", "12ab", {{tkNumber, 0, 2}, {tkIdentifier, 2, 2}, {tkEndOfText, 4, 0}}},

    // Identifiers and keywords.
    {"identifier with digits and underscores", "_a1_", {{tkIdentifier, 0, 4}, {tkEndOfText, 4, 0}}},
    {"keyword in any letter case",
     "begin Begin BEGIN",
     {{tkBegin, 0, 5},
      {tkWhitespace, 5, 1},
      {tkBegin, 6, 5},
      {tkWhitespace, 11, 1},
      {tkBegin, 12, 5},
      {tkEndOfText, 17, 0}}},
    {"longer words are identifiers",
     "Beginning begin2",
     {{tkIdentifier, 0, 9}, {tkWhitespace, 9, 1}, {tkIdentifier, 10, 6}, {tkEndOfText, 16, 0}}},
    {"keywords with digits and capitals",
     "Int64 LongWord",
     {{tkInt64, 0, 5}, {tkWhitespace, 5, 1}, {tkLongword, 6, 8}, {tkEndOfText, 14, 0}}},
    {"letter of code 128 or more splits an identifier",
     "ab\xE9"
     "cd",
     {{tkIdentifier, 0, 2}, {tkInvalidChar, 2, 1}, {tkIdentifier, 3, 2}, {tkEndOfText, 5, 0}}},

    // Brace comments.
    {"brace comment holding uses", "{ uses }", {{tkBraceComment, 0, 8}, {tkEndOfText, 8, 0}}},
    {"compiler directive is a brace comment", "{$IFDEF X}", {{tkBraceComment, 0, 10}, {tkEndOfText, 10, 0}}},
    {"brace comment ends at the first closing brace",
     "{a{b}c}",
     {{tkBraceComment, 0, 5}, {tkIdentifier, 5, 1}, {tkInvalidChar, 6, 1}, {tkEndOfText, 7, 0}}},
    {"brace comment ignores paren stars",
     "{(*}*)",
     {{tkBraceComment, 0, 4}, {tkAsterisk, 4, 1}, {tkCloseParen, 5, 1}, {tkEndOfText, 6, 0}}},
    {"brace comment over CR LF lines",
     "{a\r\nb}x",
     {{tkBraceComment, 0, 2},
      {tkCommentLineBreak, 2, 2},
      {tkBraceComment, 4, 2},
      {tkIdentifier, 6, 1},
      {tkEndOfText, 7, 0}}},
    {"brace comment over CR lines",
     "{a\rb}",
     {{tkBraceComment, 0, 2}, {tkCommentLineBreak, 2, 2}, {tkBraceComment, 3, 2}, {tkEndOfText, 5, 0}}},
    {"brace comment over LF lines restarts after each LF",
     "{a\nbc\nd}x",
     {{tkBraceComment, 6, 2}, {tkIdentifier, 8, 1}, {tkEndOfText, 9, 0}}},
    {"unterminated brace comment at the end",
     "x {ab",
     {{tkIdentifier, 0, 1}, {tkWhitespace, 1, 1}, {tkBraceComment, 2, 3}, {tkEndOfText, 5, 0}}},
    {"unterminated brace comment ending in LF", "{ab\n", {{tkBraceComment, 4, 0}, {tkEndOfText, 4, 0}}},

    // Punctuation.
    {"assign and colon", ":=:", {{tkAssign, 0, 2}, {tkColon, 2, 1}, {tkEndOfText, 3, 0}}},
    {"comma semicolon dot equal",
     ",;.=",
     {{tkComma, 0, 1}, {tkSemicolon, 1, 1}, {tkDot, 2, 1}, {tkEqual, 3, 1}, {tkEndOfText, 4, 0}}},
    {"less forms", "<><=<", {{tkNotEqual, 0, 2}, {tkLessEqual, 2, 2}, {tkLess, 4, 1}, {tkEndOfText, 5, 0}}},
    {"greater forms", ">=>", {{tkGreaterEqual, 0, 2}, {tkGreater, 2, 1}, {tkEndOfText, 3, 0}}},
    {"plus minus asterisk", "+-*", {{tkPlus, 0, 1}, {tkMinus, 1, 1}, {tkAsterisk, 2, 1}, {tkEndOfText, 3, 0}}},
    {"symbols",
     "!\"%&?@\\^`~",
     {{tkSymbol, 0, 1},
      {tkSymbol, 1, 1},
      {tkSymbol, 2, 1},
      {tkSymbol, 3, 1},
      {tkSymbol, 4, 1},
      {tkSymbol, 5, 1},
      {tkSymbol, 6, 1},
      {tkSymbol, 7, 1},
      {tkSymbol, 8, 1},
      {tkSymbol, 9, 1},
      {tkEndOfText, 10, 0}}},
    {"invalid characters",
     "|}\x7F\x80\xFF",
     {{tkInvalidChar, 0, 1},
      {tkInvalidChar, 1, 1},
      {tkInvalidChar, 2, 1},
      {tkInvalidChar, 3, 1},
      {tkInvalidChar, 4, 1},
      {tkEndOfText, 5, 0}}},
};

// GoogleTest finds this function by argument-dependent lookup and shows the row's name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const TTokenCase& c, std::ostream* os) { *os << c.Name; }

// Several rows fix where one rule hands over to another. In "1..10" the number stops before the
// two dots, giving a tkNumber of length 1. In "(.1.)" the single dot goes to the number, giving
// the tkFloat "1." and leaving a plain tkCloseParen instead of a closing bracket. In "1E+5" the E
// belongs to the number but the sign does not, so three tokens come out before the end.
class TokenCases : public ::testing::TestWithParam<TTokenCase> {};

// Quotes split unevenly: 'it''s' gives two adjacent tkQuotedString tokens, at 0 with length 4 and
// at 4 with length 3, whereas a string that begins with a doubled quote, such as '''abc', stays
// one token of length 7. An unterminated string takes one character of the line end: before CR LF
// the token includes the CR and the LF is absorbed, so no tkLineBreak appears.
TEST_P(TokenCases, ReadsAsTheTableSays) { ExpectTokens(GetParam().Source, GetParam().Expected); }

// The row names contain spaces, which GoogleTest does not accept in a test name, so they go
// through CaseName. Two rows must not end up with the same name, as GoogleTest needs them unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Tokenizer, TokenCases, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return CaseName(info.param.Name); });

// The word stands four times in the text, and only the last one may become tkUses: the CR LF
// before it ends the line comment. The list of kinds has no tkEndOfText, unlike the token lists of
// the table above.
TEST(Tokenizer, UsesIsFoundOnlyOutsideCommentsAndStrings) {
    ExpectKinds("{uses} 'uses' (*uses*) //uses\r\nuses",
                {tkBraceComment, tkWhitespace, tkQuotedString, tkWhitespace, tkParenComment, tkWhitespace,
                 tkLineComment, tkLineBreak, tkUses});
}

// Checks both objects before a source text is set. Source is null then, so GetTokenText has to
// give an empty string without reading through it, and the parser's current token is tkNone, which
// differs from the tkEndOfText that an empty text gives.
TEST(Tokenizer, NewObjects) {
    const TmPasToken token;
    EXPECT_EQ(token.Kind, tkNone);
    EXPECT_EQ(token.Position, 0);
    EXPECT_EQ(token.Length, 0);
    EXPECT_EQ(token.Source, nullptr);
    EXPECT_EQ(token.GetTokenText(), "");
    const TmPasParser parser;
    EXPECT_EQ(parser.CommentState(), csNone);
    EXPECT_EQ(parser.ReadPos(), 0);
    EXPECT_EQ(parser.Token().Kind, tkNone);
}

// Reading past the end is allowed and changes nothing: the token stays at position 1 with length
// 0, so the parser never steps over the terminating NUL.
TEST(Tokenizer, EndOfTextRepeats) {
    const std::string text = "a";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    parser.ReadToken();
    for (int i = 0; i < 3; ++i) {
        parser.ReadToken();
        EXPECT_EQ(parser.Token().Kind, tkEndOfText);
        EXPECT_EQ(parser.Token().Position, 1);
        EXPECT_EQ(parser.Token().Length, 0);
    }
    // There is no tkUses ahead, so the skip has to stop at the end of the text as well; otherwise
    // it would loop for ever. Callers must therefore check the kind they landed on.
    parser.SkipToKind(tkUses);
    EXPECT_EQ(parser.Token().Kind, tkEndOfText);
    parser.ReadNonFiller();
    EXPECT_EQ(parser.Token().Kind, tkEndOfText);
}

TEST(Tokenizer, GetTokenTextCopiesTheToken) {
    const std::string text = "unit Foo;";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    // The token points into the caller's own buffer, even before the first read. The string must
    // therefore stay alive and unchanged for as long as the parser or its tokens are used.
    EXPECT_EQ(parser.Token().Source, text.c_str());
    parser.ReadNonFiller();
    // The first call read "unit"; this one passes the space at 4 and stops on the three characters
    // at 5. The semicolon after them must not get into the text.
    parser.ReadNonFiller();
    EXPECT_EQ(parser.Token().GetTokenText(), "Foo");
    EXPECT_EQ(parser.Token().GetTokenView(), "Foo");
}

// The state after a read tells whether the next token still lies inside a comment. "{a" leaves
// csBrace because the comment goes on after the line break, the break itself keeps it, and "b}"
// closes it. "(*c*)" opens and closes within one token, so csParen-like states never show here.
TEST(Tokenizer, CommentStateFollowsTheComment) {
    const std::string text = "{a\r\nb} (*c*) //d\ne";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    // The pairs follow the reads one by one. Between the line comment and the identifier there is
    // no entry for the LF, because it yields no token.
    const std::vector<std::pair<TPasTokenKind, TCommentState>> expected = {
        {tkBraceComment, csBrace}, {tkCommentLineBreak, csBrace}, {tkBraceComment, csNone},
        {tkWhitespace, csNone},    {tkParenComment, csNone},      {tkWhitespace, csNone},
        {tkLineComment, csNone},   {tkIdentifier, csNone},        {tkEndOfText, csNone}};
    for (const auto& [kind, state] : expected) {
        parser.ReadToken();
        EXPECT_EQ(parser.Token().Kind, kind) << TokenKindName(parser.Token().Kind);
        EXPECT_EQ(parser.CommentState(), state) << TokenKindName(kind);
    }
}

// A comment that is never closed runs to the end of the text as one token, and csBrace survives
// even the tkEndOfText after it. A caller can thus tell an open comment from a finished one at the
// end.
TEST(Tokenizer, UnterminatedCommentKeepsItsStateUntilSetSourceText) {
    const std::string text = "{open";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    parser.ReadToken();
    EXPECT_EQ(parser.Token().Kind, tkBraceComment);
    EXPECT_EQ(parser.CommentState(), csBrace);
    parser.ReadToken();
    EXPECT_EQ(parser.Token().Kind, tkEndOfText);
    EXPECT_EQ(parser.CommentState(), csBrace);

    const std::string next = "x}";
    // A new text has to clear the state: with csBrace left over, "x}" would be read as the rest of
    // the old comment instead of as an identifier.
    parser.SetSourceText(next.c_str());
    EXPECT_EQ(parser.CommentState(), csNone);
    parser.ReadToken();
    EXPECT_EQ(parser.Token().Kind, tkIdentifier);
}

// Seeking takes a position at its word and does not work out whether it lies inside a comment, so
// a caller must choose positions that begin a token if it wants the same tokens as a read from the
// start.
TEST(Tokenizer, SeekToReadsFromPosOutsideAnyComment) {
    const std::string text = "{ uses a; } b";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    // SeekTo also reads the token at the new position, with no ReadToken needed: "uses" occupies 2
    // to 5, so the read position is already 6.
    parser.SeekTo(2);
    EXPECT_EQ(parser.Token().Kind, tkUses);
    EXPECT_EQ(parser.Token().Position, 2);
    EXPECT_EQ(parser.ReadPos(), 6);
    // The semicolon at 8 is found although a read from the start would have taken it as comment
    // text.
    parser.SkipToKind(tkSemicolon);
    EXPECT_EQ(parser.Token().Position, 8);
    parser.ReadNonFiller();
    EXPECT_EQ(parser.Token().Kind, tkInvalidChar);  // the lone closing brace
    // Seeking backwards works too. Read from its opening brace, the same stretch, 0 to 10, is now
    // one comment of length 11.
    parser.SeekTo(0);
    EXPECT_EQ(parser.Token().Kind, tkBraceComment);
    EXPECT_EQ(parser.Token().Length, 11);
}

// The skip reads on before it compares, so it moves at least one token unless the text has ended.
// A loop over several uses clauses can thus call it again while standing on the last one found.
TEST(Tokenizer, SkipToKindNeverExaminesTheCurrentToken) {
    const std::string text = "uses a uses";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    parser.SeekTo(0);
    // Fatal, because the rest proves nothing unless the parser stands on the first "uses", at 0.
    // The expected result is the second one, at 7.
    ASSERT_EQ(parser.Token().Kind, tkUses);
    parser.SkipToKind(tkUses);
    EXPECT_EQ(parser.Token().Position, 7);
}

// The text between a and e holds all six filler kinds, in eleven tokens: the paren comment spans a
// line and so adds "(*c", a tkCommentLineBreak and "*)". One ReadNonFiller call has to pass them
// all.
TEST(Tokenizer, ReadNonFillerSkipsEveryFillerKind) {
    const std::string text = "a {b}\r\n (*c\r\n*) //d\r\n\t e";
    TmPasParser parser;
    parser.SetSourceText(text.c_str());
    parser.ReadNonFiller();
    EXPECT_EQ(parser.Token().GetTokenText(), "a");
    parser.ReadNonFiller();
    EXPECT_EQ(parser.Token().GetTokenText(), "e");
    EXPECT_FALSE(parser.IsFiller());
}

// A line feed yields no token, so the tokenizer has to go on to the next character by itself.
// Doing that with one recursive call for each LF would exhaust the stack on this input; it has to
// be a loop, both in plain text and inside a brace comment.
TEST(Tokenizer, LongRunsOfLFDoNotGrowTheStack) {
    // Large enough that even a small stack frame for each line would overflow a usual stack of a
    // few megabytes.
    const int lines = 4'000'000;
    for (const std::string& text : {"a" + std::string(lines, '\n') + "b", "{" + std::string(lines, '\n') + "}b"}) {
        TmPasParser parser;
        parser.SetSourceText(text.c_str());
        parser.ReadNonFiller();
        // In the brace text the comment is filler, so ReadNonFiller has already landed on b. In
        // the other text it stopped on a, and one more read has to cross the line feeds.
        if (text[0] == '{') {
            EXPECT_EQ(parser.Token().Kind, tkIdentifier);
        } else {
            parser.ReadToken();
        }
        EXPECT_EQ(parser.Token().Kind, tkIdentifier);
        // The b comes after the LFs and the leading a, at lines + 1 = 4000001; in the other text
        // the closing brace also precedes it, giving lines + 2 = 4000002.
        EXPECT_EQ(parser.Token().Position, lines + (text[0] == '{' ? 2 : 1));
    }
}

// --- The kinds' table and the keyword table ---------------------------------

// The language's keywords, listed independently of the kinds table.
const std::vector<std::string> kListedKeywords = {"ABSOLUTE",
                                                  "ABSTRACT",
                                                  "AND",
                                                  "ARRAY",
                                                  "AS",
                                                  "ASM",
                                                  "ASSEMBLER",
                                                  "AUTOMATED",
                                                  "BEGIN",
                                                  "CASE",
                                                  "CDECL",
                                                  "CLASS",
                                                  "CONST",
                                                  "CONSTRUCTOR",
                                                  "DEFAULT",
                                                  "DESTRUCTOR",
                                                  "DISPID",
                                                  "DISPINTERFACE",
                                                  "DIV",
                                                  "DO",
                                                  "DOWNTO",
                                                  "DYNAMIC",
                                                  "ELSE",
                                                  "END",
                                                  "EXCEPT",
                                                  "EXPORT",
                                                  "EXPORTS",
                                                  "EXTERNAL",
                                                  "FAR",
                                                  "FILE",
                                                  "FINALIZATION",
                                                  "FINALLY",
                                                  "FOR",
                                                  "FORWARD",
                                                  "FUNCTION",
                                                  "GOTO",
                                                  "IF",
                                                  "IMPLEMENTATION",
                                                  "IMPLEMENTS",
                                                  "IN",
                                                  "INDEX",
                                                  "INHERITED",
                                                  "INITIALIZATION",
                                                  "INLINE",
                                                  "INT64",
                                                  "INTERFACE",
                                                  "IS",
                                                  "LABEL",
                                                  "LIBRARY",
                                                  "LONGWORD",
                                                  "MESSAGE",
                                                  "MOD",
                                                  "NAME",
                                                  "NEAR",
                                                  "NIL",
                                                  "NODEFAULT",
                                                  "NOT",
                                                  "OBJECT",
                                                  "OF",
                                                  "OR",
                                                  "OUT",
                                                  "OVERLOAD",
                                                  "OVERRIDE",
                                                  "PACKED",
                                                  "PASCAL",
                                                  "PRIVATE",
                                                  "PROCEDURE",
                                                  "PROGRAM",
                                                  "PROPERTY",
                                                  "PROTECTED",
                                                  "PUBLIC",
                                                  "PUBLISHED",
                                                  "RAISE",
                                                  "READ",
                                                  "READONLY",
                                                  "RECORD",
                                                  "REGISTER",
                                                  "REINTRODUCE",
                                                  "REPEAT",
                                                  "RESIDENT",
                                                  "RESOURCESTRING",
                                                  "SAFECALL",
                                                  "SET",
                                                  "SHL",
                                                  "SHR",
                                                  "STDCALL",
                                                  "STORED",
                                                  "STRING",
                                                  "STRINGRESOURCE",
                                                  "THEN",
                                                  "THREADVAR",
                                                  "TO",
                                                  "TRY",
                                                  "TYPE",
                                                  "UNIT",
                                                  "UNTIL",
                                                  "USES",
                                                  "VAR",
                                                  "VIRTUAL",
                                                  "WHILE",
                                                  "WITH",
                                                  "WRITE",
                                                  "WRITEONLY",
                                                  "XOR"};

// Builds the expected enumerator name by keeping the first letter and lowering the rest, so
// "LONGWORD" gives "tkLongword" and "INT64" gives "tkInt64"; digits pass through tolower
// unchanged.
std::string KindNameOf(const std::string& keyword) {
    std::string name = "tk" + keyword.substr(0, 1);
    for (size_t i = 1; i < keyword.size(); ++i) name += char(std::tolower(keyword[i]));
    return name;
}

// Compares the table with the list above entry by entry, so both must keep the same order. A new
// keyword has to go into the list at the matching place, and the counts here and in the tests
// below change with it.
TEST(KeywordTable, HoldsThe104Keywords) {
    const auto keywords = PasKeywords();
    // Fatal on a mismatch, since the loop uses the table's size to index the list.
    ASSERT_EQ(keywords.size(), 104u);
    for (size_t i = 0; i < keywords.size(); ++i) {
        EXPECT_EQ(keywords[i].Spelling, kListedKeywords[i]);
        EXPECT_EQ(TokenKindName(keywords[i].Kind), KindNameOf(kListedKeywords[i]));
        EXPECT_EQ(keywords[i].Hash, KeywordHash(kListedKeywords[i]));
    }
    // The value is the sum of the upper-case character codes: 73 + 78 + 84 + 54 + 52 = 341. Lower
    // case must give the same, or a keyword's spelling in the source could miss its entry.
    EXPECT_EQ(KeywordHash("INT64"), 341);
    EXPECT_EQ(KeywordHash("int64"), 341);
}

// Fixes how the hashes collide. Seven hashes are shared by two words and two by three, which makes
// 20 words on 9 hashes; the other 84 words have a hash to themselves, and 84 + 9 = 93.
TEST(KeywordTable, Has93DistinctHashesNineShared) {
    std::map<int32_t, std::set<std::string>> byHash;
    for (const TPasKeyword& k : PasKeywords()) byHash[k.Hash].insert(std::string(k.Spelling));
    EXPECT_EQ(byHash.size(), 93u);
    // The map is ordered by hash, so its first and last entries are the smallest and largest
    // values: "IF" gives 73 + 70 = 143, and 1087 belongs to two words made of the same letters.
    EXPECT_EQ(byHash.begin()->first, 143);
    EXPECT_EQ(byHash.begin()->second, std::set<std::string>{"IF"});
    EXPECT_EQ(byHash.rbegin()->first, 1087);
    std::map<int32_t, std::set<std::string>> shared;
    for (const auto& [hash, words] : byHash)
        if (words.size() > 1) shared[hash] = words;
    // Words under one hash must be told apart by their spelling. They need not share letters or
    // length: "CASE" and "READ" both add up to 284, and "DEFAULT" meets "DYNAMIC" and "MESSAGE" at
    // 517.
    const std::map<int32_t, std::set<std::string>> expected = {{227, {"DIV", "NIL"}},
                                                               {231, {"FOR", "SHL"}},
                                                               {284, {"CASE", "READ"}},
                                                               {320, {"UNIT", "USES"}},
                                                               {447, {"INLINE", "PUBLIC", "RECORD"}},
                                                               {517, {"DEFAULT", "DYNAMIC", "MESSAGE"}},
                                                               {533, {"FORWARD", "LIBRARY"}},
                                                               {606, {"READONLY", "RESIDENT"}},
                                                               {1087, {"RESOURCESTRING", "STRINGRESOURCE"}}};
    EXPECT_EQ(shared, expected);
}

// Runs each table entry through the tokenizer itself, so a word that is listed correctly but
// cannot be reached by the lookup is caught here.
TEST(KeywordTable, EveryKeywordReadsAsItsKindInAnyCase) {
    for (const TPasKeyword& k : PasKeywords()) {
        std::string lower(k.Spelling), mixed(k.Spelling);
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // Lowers every second letter, starting with the second: "BEGIN" becomes "BeGiN".
        for (size_t i = 1; i < mixed.size(); i += 2) mixed[i] = char(std::tolower(mixed[i]));
        for (const std::string& word : {std::string(k.Spelling), lower, mixed}) {
            // Adds the word to a failure message; without it, a failure inside the helpers would
            // not say which of some 300 spellings was being read.
            SCOPED_TRACE(word);
            // The casts are needed because braces do not allow the narrowing from size_t to a
            // 32-bit integer.
            ExpectTokens(word, {{k.Kind, 0, int32_t(word.size())}, {tkEndOfText, int32_t(word.size()), 0}});
            // An underscore on either side makes a longer word, so the keyword must match the
            // whole identifier and not just its beginning or end.
            ExpectKinds(word + "_", {tkIdentifier});
            ExpectKinds("_" + word, {tkIdentifier});
        }
    }
}

// An equal hash must not be enough to make a keyword. "UNTI" and "SUES" add up to 320 as "UNIT"
// and "USES" do, yet are spelled differently. "DEFAULTS" is a keyword with one letter more, and
// the words from "Package" on are not in the keyword list at all.
TEST(KeywordTable, SameHashOtherWordIsAnIdentifier) {
    // "DIV" and "NIL" hash to 227, as do these words of the same letters.
    for (const char* word : {"VID", "LIN", "IDV", "DEFAULTS", "ILN", "UNTI", "SUES", "Package", "requires", "contains",
                             "on", "at", "strict"})
        ExpectKinds(word, {tkIdentifier});
}

// The 104 keywords each have a kind of their own, which leaves 35 for everything else, tkNone and
// tkEndOfText included. A change to the enumeration has to be matched here and in the name table.
TEST(TokenKinds, Has139KindsWithNamesAndSixFillers) {
    EXPECT_EQ(PasTokenKindCount, 139);
    std::set<std::string> names;
    std::set<std::string> fillers;
    for (int k = 0; k < PasTokenKindCount; ++k) {
        const auto kind = TPasTokenKind(k);
        names.insert(TokenKindName(kind));
        if (IsFillerKind(kind)) fillers.insert(TokenKindName(kind));
    }
    // A set drops duplicates, so 139 names mean that no two kinds share one.
    EXPECT_EQ(names.size(), 139u);
    // These are the kinds that ReadNonFiller passes over. Both line-break kinds belong to them, so
    // a caller that needs line ends has to use ReadToken.
    EXPECT_EQ(fillers, (std::set<std::string>{"tkParenComment", "tkBraceComment", "tkLineComment", "tkLineBreak",
                                              "tkCommentLineBreak", "tkWhitespace"}));
    EXPECT_STREQ(TokenKindName(tkIdentifier), "tkIdentifier");
    EXPECT_STREQ(TokenKindName(tkStringresource), "tkStringresource");
    // A value beyond the last kind gives an empty name rather than a read outside the table; 200
    // still fits the one-byte type checked below.
    EXPECT_STREQ(TokenKindName(TPasTokenKind(200)), "");
    EXPECT_EQ(sizeof(TPasTokenKind), 1u);
}

}  // namespace
