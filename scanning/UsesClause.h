#pragma once
// One uses clause read as the compiler reads it: its pieces, the entries between its commas
// and the unit names they hold; and what to delete to take an entry out. For the routines of
// uUsesParser.

#include "scanning/CodeReader.h"
#include "scanning/PasTokenizer.h"
#include "scanning/uUsesParser.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ASCII letters without regard to case.
bool SameName(std::string_view A, std::string_view B);

// The tokenizer passes over LFs, and in text with LF line ends over the first lines of a
// comment; those stretches are pieces of their own, so that the pieces cover the text.
enum class TPieceKind : uint8_t { Code, Blank, Comment };

struct TPiece {
    TPieceKind Kind;
    TPasTokenKind Token;  // for code
    int32_t Start, End;
    TDirectiveKind Directive;
    bool Is(TPasTokenKind K) const { return Kind == TPieceKind::Code && Token == K; }
};

// What stands between two commas.
struct TEntry {
    int First = -1, Last = -1;  // its first and last code pieces
    int CommaBefore = -1, CommaAfter = -1;
    // Every set of defines reads it whole: its code pieces stand outside every conditional block
    // the clause opens, with no such directive among them.
    bool Outside = false;
};

// A unit name the clause names. An entry may hold several, one for each set of defines
// (A {$ELSE} B); each name starts after the entry's comma or after such a directive.
struct TName {
    int First = -1, Last = -1;  // its first and last identifiers
    std::string Name;
};

struct TClause {
    std::vector<TPiece> Pieces;  // Pieces[0] is the USES keyword
    bool Terminated = false;     // the last piece is its semicolon
    std::vector<TEntry> Entries;
    std::vector<TName> Names;
    // Past a semicolon inside a block the clause opened, other sets of defines read on
    // ({$IFDEF X} A; {$ELSE} B; {$ENDIF}): the pieces after it to the close of those blocks (or to
    // code that no list holds), and the names they hold, whose First and Last index Tail.
    std::vector<TPiece> Tail;
    std::vector<TName> TailNames;
};

// Reads the clause whose USES keyword the reader stands on, up to its semicolon or the end
// of the text, and its tail; the reader stands on the semicolon, or the last token read.
TClause ReadClause(TCodeReader& Reader, const std::string& Text);

// The ranges that take Entry out of Clause (GetUnitRemovalRanges); false when there are none.
bool EntryRemoval(const TClause& Clause, const TEntry& Entry, const std::string& Text, std::vector<TTextRange>& Ranges);
