#pragma once
// The uses-clause locator. Each routine reads one whole source text with a tokenizer of
// its own and keeps nothing between calls. Positions are 0-based
// offsets into Text, -1 when not found; the text ends at its first NUL.

#include <cstdint>
#include <string>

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

// The first identifier in the first two uses clauses equal to UnitName (ASCII letters compared
// without regard to case); Clause is 0 or 1 for the clause it stands in.
int32_t FindUsedUnit(const std::string& Text, const std::string& UnitName, int32_t& Clause);

// [RemovalStart, RemovalEnd) is what to delete to take the entry holding the name at Pos (a
// dotted name, maybe IN 'file', with the comments after it) out of its list and leave the list
// valid: up to the next entry when a comma follows; from the end of the previous entry when it is
// the last; the whole clause, USES through ";", when it is the only one. Elsewhere: the token at Pos.
void GetUnitRemovalRange(const std::string& Text, int32_t Pos, int32_t& RemovalStart, int32_t& RemovalEnd);
