#pragma once
// Just enough Pascal for the IDE's own needs (a file's heading, a project's
// `Name in 'file'` entries): identifiers, quoted strings and single symbols,
// with blanks and comments passed over.
//
// The IDE reads Pascal on its own, independently of the expert's tokenizer in
// scanning/, as the real IDE does: an end-to-end test checks the expert's edits
// through this reading, so a fault of the expert's tokenizer cannot hide there by
// being shared by both sides.

#include <string>

enum class TScanKind { Identifier, String, Symbol, End };

struct TScanToken {
    TScanKind Kind = TScanKind::End;
    int Pos = 0;        // offset of the token's first character
    int Len = 0;        // characters the token spans in the text
    std::string Value;  // an identifier as written, a string without its quotes, the symbol

    bool Is(const char* Word) const;  // an identifier equal to Word, letter case aside
    bool IsSymbol(char C) const { return Kind == TScanKind::Symbol && Value.size() == 1 && Value[0] == C; }
};

class TPascalScanner {
public:
    // The text must outlive the scanner.
    explicit TPascalScanner(const std::string& Text) : FText(Text) {}
    TScanToken Next();

private:
    void SkipBlanksAndComments();

    const std::string& FText;
    size_t FPos = 0;
};

// A possibly dotted name (A.B.C) starting at First, which must be an
// identifier; Next is the token after the name, Span the name's extent.
struct TScannedName {
    std::string Name;
    int Pos = 0;
    int Len = 0;
};
TScannedName ScanDottedName(TPascalScanner& Scanner, const TScanToken& First, TScanToken& Next);

// The heading of a source file: "unit", "program", "library" or "package"
// and the name after it.
struct TSourceHeading {
    bool Found = false;
    std::string Keyword;
    TScannedName Name;
};
TSourceHeading FindSourceHeading(const std::string& Text);

// Whether Name can stand as the name in a unit's, program's or package's heading: identifiers
// joined by single dots, none of them a reserved word.
bool IsDottedIdentifier(const std::string& Name);
