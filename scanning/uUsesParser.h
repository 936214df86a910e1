#pragma once
// The uses-clause locator. Each routine reads one whole source text with a tokenizer of
// its own and keeps nothing between calls. Positions are 0-based
// offsets into Text, -1 when not found; the text ends at its first NUL.
// A unit name in a uses list is a dotted name (Core.Utils) and is compared as a whole,
// ASCII letters without regard to case: Utils matches utils, never Core.Utils.

#include <cstdint>
#include <string>
#include <vector>

// The ends of the INTERFACE and IMPLEMENTATION keywords and the positions of the USES
// keywords of their clauses; none is reported without an IMPLEMENTATION keyword.
void LocateUnitSections(const std::string& Text, int32_t& InterfaceEnd, int32_t& InterfaceUses,
                        int32_t& ImplementationEnd, int32_t& ImplementationUses);

// Just after the semicolon of the PROGRAM (else LIBRARY) heading, and the first USES keyword.
void LocateProgramUses(const std::string& Text, int32_t& HeadingEnd, int32_t& UsesPos);

// Walks the list after the USES keyword at Pos; true when it ends in a semicolon. Pos becomes
// the position of the token that ended the walk (Pos outside the text: false, Pos unchanged).
// A program file's list may also hold IN 'file'.
bool FindUsesListEnd(int32_t& Pos, const std::string& Text, bool IsProgramFile);

// True when Pos lies before the IMPLEMENTATION keyword, or the text has none.
bool IsInInterfacePart(const std::string& Text, int32_t Pos);

// The first entry of the first two uses clauses whose name is UnitName: the position of its
// first identifier; Clause is 0 or 1 for the clause it stands in. NameEnd is just after the
// name's last identifier. A name with a comment between its parts matches nothing. A name that
// other sets of defines read after a semicolon inside a block ({$IFDEF X} A; {$ELSE} B; {$ENDIF})
// is the clause's too.
int32_t FindUsedUnit(const std::string& Text, const std::string& UnitName, int32_t& Clause);
int32_t FindUsedUnit(const std::string& Text, const std::string& UnitName, int32_t& Clause, int32_t& NameEnd);

struct TTextRange {
    int32_t Start = 0;
    int32_t End = 0;  // just after the range
    friend bool operator==(const TTextRange&, const TTextRange&) = default;
};

// What to delete, ranges in ascending order, to take the entry that begins at Pos out of its
// uses list: the entry's tokens and one comma next to it (the one after it when it can be
// had), the blanks and line breaks between them, and never a comment or a directive. The
// only entry takes its clause, USES through ";", and the blank lines before it when the
// clause ends its line. False, with no ranges, when no entry begins at Pos or no such
// deletion leaves the list the same under every set of defines: a conditional or include
// directive stands between the entry and each comma that could go.
bool GetUnitRemovalRanges(const std::string& Text, int32_t Pos, std::vector<TTextRange>& Ranges);

// True when the directives between From and Pos put Pos in another conditional branch than
// From: one opened there ($IF, $IFDEF, $IFNDEF, $IFOPT) and still open at Pos, or the
// $ELSE, $ELSEIF, $ENDIF or $IFEND of one opened before From.
bool IsInConditionalBranch(const std::string& Text, int32_t From, int32_t Pos);

// A place in the list of the uses clause at UsesPos that every set of defines reads and where
// every one takes a name, for a list that ends inside a conditional block: just after the last
// entry that stands outside every conditional block of the clause (the name goes after a comma
// there), when each set of defines reads a comma or the semicolon next; else just after the USES
// keyword (AfterUses; the name goes before a comma), when each reads a unit name next. -1 when
// neither holds.
int32_t FindPlaceReadUnderEveryDefine(const std::string& Text, int32_t UsesPos, bool& AfterUses);

// True when an include directive ($I name, $INCLUDE) stands between From and the first code
// token after it: the included text may open the section with a uses clause of its own.
bool IsIncludeBeforeCode(const std::string& Text, int32_t From);

// The code's references through the unit: each run of identifiers and dots spelling UnitName
// that is followed by a dot and not preceded by one, in code tokens outside the heading and
// the uses clauses (and a package's requires and contains clauses). A run that goes on into
// the name of a longer unit the text uses (Core.Utils.X with Core.Utils used) is that unit's.
std::vector<TTextRange> FindQualifiedReferences(const std::string& Text, const std::string& UnitName);
