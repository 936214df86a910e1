#include "scanning/uUsesParser.h"

#include "scanning/PasTokenizer.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t EndOf(const TmPasToken& Token) { return Token.Position + Token.Length; }

// The tokenizer's length of the text: up to its first NUL.
int32_t TextLength(const std::string& Text) { return int32_t(std::strlen(Text.c_str())); }

bool SameIdentifier(std::string_view Identifier, const std::string& Name) {
    if (Identifier.size() != Name.size()) return false;
    for (size_t i = 0; i < Name.size(); ++i)
        if (UpperAscii(Identifier[i]) != UpperAscii(Name[i])) return false;
    return true;
}

// Reads one clause of FindUsedUnit, up to its semicolon or the end of the text.
int32_t FindInClause(TmPasParser& Parser, const std::string& UnitName) {
    for (;;) {
        Parser.ReadToken();
        const TmPasToken& token = Parser.Token();
        if (token.Kind == tkIdentifier && SameIdentifier(token.GetTokenView(), UnitName)) return token.Position;
        if (token.Kind == tkSemicolon || token.Kind == tkEndOfText) return -1;
    }
}

bool IsComment(TPasTokenKind Kind) { return Kind == tkParenComment || Kind == tkBraceComment || Kind == tkLineComment; }

}  // namespace

void LocateUnitSections(const std::string& Text, int32_t& InterfaceEnd, int32_t& InterfaceUses,
                        int32_t& ImplementationEnd, int32_t& ImplementationUses) {
    InterfaceEnd = InterfaceUses = ImplementationEnd = ImplementationUses = -1;
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    parser.SkipToKind(tkInterface);
    if (parser.Token().Kind == tkEndOfText) return;
    InterfaceEnd = EndOf(parser.Token());
    parser.SkipToKind(tkImplementation);
    if (parser.Token().Kind == tkEndOfText) return;
    ImplementationEnd = EndOf(parser.Token());

    parser.SeekTo(0);
    parser.SkipToKind(tkUses);  // never the token at 0: a unit does not begin with USES
    if (parser.Token().Kind == tkEndOfText) return;
    if (parser.Token().Position > ImplementationEnd) {
        ImplementationUses = parser.Token().Position;
        return;
    }
    InterfaceUses = parser.Token().Position;
    parser.SkipToKind(tkUses);
    if (parser.Token().Kind == tkUses) ImplementationUses = parser.Token().Position;
}

void LocateProgramUses(const std::string& Text, int32_t& HeadingEnd, int32_t& UsesPos) {
    HeadingEnd = UsesPos = -1;
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    parser.SkipToKind(tkProgram);
    if (parser.Token().Kind == tkEndOfText) {
        parser.SetSourceText(Text.c_str());
        parser.SkipToKind(tkLibrary);
        if (parser.Token().Kind == tkEndOfText) return;
    }
    parser.SkipToKind(tkSemicolon);
    if (parser.Token().Kind == tkEndOfText) return;
    HeadingEnd = EndOf(parser.Token());

    parser.SeekTo(0);
    parser.SkipToKind(tkUses);
    if (parser.Token().Kind == tkUses) UsesPos = parser.Token().Position;
}

bool FindUsesListEnd(int32_t& Pos, const std::string& Text, bool IsProgramFile) {
    if (Pos < 0 || Pos > TextLength(Text)) return false;
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    parser.SeekTo(Pos);  // the USES keyword, not examined
    for (;;) {
        parser.ReadToken();
        const TPasTokenKind kind = parser.Token().Kind;
        Pos = parser.Token().Position;
        const bool accepted = kind == tkIdentifier || kind == tkComma || kind == tkDot ||
                              (IsProgramFile && (kind == tkIn || kind == tkQuotedString));
        if (!accepted && !parser.IsFiller()) return kind == tkSemicolon;
    }
}

bool IsInInterfacePart(const std::string& Text, int32_t Pos) {
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    parser.SkipToKind(tkImplementation);
    if (parser.Token().Kind == tkImplementation) return Pos < parser.Token().Position;
    return true;
}

int32_t FindUsedUnit(const std::string& Text, const std::string& UnitName, int32_t& Clause) {
    Clause = 0;
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    parser.SkipToKind(tkUses);
    if (parser.Token().Kind == tkEndOfText) return -1;
    if (int32_t found = FindInClause(parser, UnitName); found >= 0) return found;
    Clause = 1;
    parser.SkipToKind(tkUses);
    if (parser.Token().Kind == tkEndOfText) return -1;
    return FindInClause(parser, UnitName);
}

void GetUnitRemovalRange(const std::string& Text, int32_t Pos, int32_t& RemovalStart, int32_t& RemovalEnd) {
    const int32_t length = TextLength(Text);
    if (Pos < 0 || Pos > length) {
        RemovalStart = RemovalEnd = Pos < 0 ? 0 : length;
        return;
    }
    TmPasParser parser;
    parser.SetSourceText(Text.c_str());
    const TmPasToken& token = parser.Token();
    // The clauses that begin before Pos, each walked to its first semicolon as FindUsedUnit
    // reads it: entries are the runs of tokens between commas, filler aside.
    for (parser.SkipToKind(tkUses); token.Kind == tkUses && token.Position < Pos; parser.SkipToKind(tkUses)) {
        const int32_t usesPos = token.Position;
        int32_t previousEnd = -1;  // the end of the entry before the current one
        int32_t entryStart = -1, entryEnd = -1;
        bool holdsPos = false;
        for (;;) {
            parser.ReadToken();
            const TPasTokenKind kind = token.Kind;
            if (kind == tkComma || kind == tkSemicolon || kind == tkEndOfText) {
                if (holdsPos) break;
                if (kind != tkComma) break;
                if (entryStart >= 0) previousEnd = entryEnd;
                entryStart = entryEnd = -1;
            } else if (!parser.IsFiller()) {
                if (entryStart < 0) entryStart = token.Position;
                entryEnd = EndOf(token);
                holdsPos = holdsPos || token.Position == Pos;
            } else if (IsComment(kind) && entryStart >= 0) {
                entryEnd = EndOf(token);  // a form name or directive after the entry goes with it
            }
        }
        if (!holdsPos) {
            if (token.Kind == tkEndOfText) break;
            continue;
        }
        if (token.Kind == tkComma) {
            RemovalStart = entryStart;
            parser.ReadNonFiller();
            RemovalEnd = token.Position;
        } else if (previousEnd >= 0) {
            RemovalStart = previousEnd;
            RemovalEnd = entryEnd;
        } else {
            RemovalStart = usesPos;
            RemovalEnd = token.Kind == tkSemicolon ? EndOf(token) : entryEnd;
        }
        return;
    }
    parser.SeekTo(Pos);
    RemovalStart = Pos;
    RemovalEnd = std::min(EndOf(token), length);
}
