#pragma once
// The tokenizer over one source text, with the compiler directives told apart from the
// other comments: what the uses-clause routines need to keep every set of defines intact.

#include "scanning/PasTokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TDirectiveKind : uint8_t {
    None,     // no directive: code, blanks or a plain comment
    Open,     // $IF, $IFDEF, $IFNDEF, $IFOPT (and $IFC)
    Branch,   // $ELSEIF (and $ELIFC)
    Else,     // $ELSE (and $ELSEC): the branch read when no other is
    Close,    // $ENDIF, $IFEND (and $ENDC)
    Include,  // $I or $INCLUDE with a file name: text the compiler reads in its place
    Other,    // any other directive, a switch such as $I+ included
};

// Whether the compiler may read different text on each side of the directive.
inline bool ChangesTheText(TDirectiveKind Kind) {
    return Kind != TDirectiveKind::None && Kind != TDirectiveKind::Other;
}

// The text must outlive the reader and stay unchanged.
class TCodeReader {
public:
    explicit TCodeReader(const std::string& Text);
    TCodeReader(const TCodeReader&) = delete;
    TCodeReader& operator=(const TCodeReader&) = delete;

    void ReadToken();
    void ReadNonFiller();
    void SeekTo(int32_t Pos);
    void SkipToKind(TPasTokenKind Kind);

    const TmPasToken& Token() const { return FParser.Token(); }
    TPasTokenKind Kind() const { return FParser.Token().Kind; }
    bool IsFiller() const { return FParser.IsFiller(); }
    // The directive that the current token opens; a directive over several lines comes in
    // several comment pieces, and only the first one carries it.
    TDirectiveKind Directive() const { return FDirective; }

private:
    // After a read from From outside any comment.
    void Classify(int32_t From);

    const std::string& FText;
    TmPasParser FParser;
    TDirectiveKind FDirective = TDirectiveKind::None;
};

// The directive whose opener, "{$" or "(*$", starts at Pos; None for anything else.
TDirectiveKind DirectiveAt(const std::string& Text, int32_t Pos);

// The kinds of the code tokens the compiler may read first after Pos, one for each way through
// the conditional blocks that stand there (a block without $ELSE may be passed over). False when
// some way leads to an include directive or the end of the text, or out of a branch Pos lies in.
bool FirstCodeKindsAfter(const std::string& Text, int32_t Pos, std::vector<TPasTokenKind>& Kinds);
