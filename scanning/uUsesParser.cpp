/*
 * Finds the uses clauses of a Pascal text, the unit names in them and the code's references
 * through a unit, scanning afresh on every call. Routines that need just keyword positions run on
 * TmPasParser, to which a directive is filler like other comments; those whose answer depends on
 * directives or dotted names run on TCodeReader, whose Directive() describes the token just read.
 * ReadClause takes such a reader on a USES keyword, returns pieces and names, and leaves it on the
 * semicolon or at the end of the text, so that the next SkipToKind or ReadToken goes on from
 * there.
 */
#include "scanning/uUsesParser.h"

#include "scanning/CodeReader.h"
#include "scanning/PasTokenizer.h"
#include "scanning/UsesClause.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

int32_t EndOf(const TmPasToken& Token) { return Token.Position + Token.Length; }

// The tokenizer's length of the text: up to its first NUL.
int32_t TextLength(const std::string& Text) { return int32_t(std::strlen(Text.c_str())); }

// The first of the first two uses clauses' names that is UnitName, a clause's tail after it:
// where its first identifier starts and its last ends.
bool FindName(TCodeReader& Reader, const std::string& Text, const std::string& UnitName, int32_t& ClauseIndex,
              int32_t& Start, int32_t& End) {
    // The output is also the loop counter: it holds the index of the matching clause, or the
    // number of clauses read when the name is not found, which can be 2.
    for (ClauseIndex = 0; ClauseIndex < 2; ++ClauseIndex) {
        Reader.SkipToKind(tkUses);
        if (Reader.Kind() == tkEndOfText) return false;
        const TClause Clause = ReadClause(Reader, Text);
        // First and Last of a tail name index Tail, not Pieces, so each list of names travels with
        // the pieces it belongs to.
        for (const auto& [Names, Pieces] :
             {std::pair{&Clause.Names, &Clause.Pieces}, {&Clause.TailNames, &Clause.Tail}})
            for (const TName& Name : *Names)
                if (SameName(Name.Name, UnitName)) {
                    Start = (*Pieces)[Name.First].Start;
                    End = (*Pieces)[Name.Last].End;
                    return true;
                }
    }
    return false;
}

// --- Qualified references ---------------------------------------------------------

struct TCodeToken {
    TPasTokenKind Kind;
    int32_t Start, End;
    bool AfterComment;  // a comment stands between it and the code token before it
};

// REQUIRES and CONTAINS arrive as plain identifiers and are told by spelling, so this may be asked
// only in a package; elsewhere they can be ordinary names.
bool IsPackageClause(const TCodeReader& Reader) {
    const std::string_view Word = Reader.Token().GetTokenView();
    return Reader.Kind() == tkIdentifier && (SameName(Word, "requires") || SameName(Word, "contains"));
}

// The run of identifiers and dots at Code[I] spells Name; Next is the index after the run.
bool RunSpells(const std::vector<TCodeToken>& Code, const std::string& Text, size_t I, std::string_view Name,
               size_t& Next) {
    for (size_t Part = 0;; ++Part) {
        // A comment before the first identifier does no harm; one between the parts breaks the
        // run.
        if (I >= Code.size() || Code[I].Kind != tkIdentifier || (Part > 0 && Code[I].AfterComment)) return false;
        const size_t Dot = Name.find('.');
        const std::string_view Ident(Text.data() + Code[I].Start, size_t(Code[I].End - Code[I].Start));
        if (!SameName(Ident, Name.substr(0, Dot))) return false;
        if (Dot == std::string_view::npos) {
            Next = I + 1;
            return true;
        }
        Name.remove_prefix(Dot + 1);
        if (I + 1 >= Code.size() || Code[I + 1].Kind != tkDot || Code[I + 1].AfterComment) return false;
        I += 2;
    }
}

}  // namespace

void LocateUnitSections(const std::string& Text, int32_t& InterfaceEnd, int32_t& InterfaceUses,
                        int32_t& ImplementationEnd, int32_t& ImplementationUses) {
    InterfaceEnd = InterfaceUses = ImplementationEnd = ImplementationUses = -1;
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    Parser.SkipToKind(tkInterface);
    if (Parser.Token().Kind == tkEndOfText) return;
    InterfaceEnd = EndOf(Parser.Token());
    Parser.SkipToKind(tkImplementation);
    if (Parser.Token().Kind == tkEndOfText) return;
    ImplementationEnd = EndOf(Parser.Token());

    Parser.SeekTo(0);
    Parser.SkipToKind(tkUses);  // never the token at 0: a unit does not begin with USES
    if (Parser.Token().Kind == tkEndOfText) return;
    // The first USES already lies in the implementation, so the interface has no clause and
    // InterfaceUses stays -1.
    if (Parser.Token().Position > ImplementationEnd) {
        ImplementationUses = Parser.Token().Position;
        return;
    }
    InterfaceUses = Parser.Token().Position;
    // The second USES is taken for the implementation's, which relies on the interface having no
    // more than one clause.
    Parser.SkipToKind(tkUses);
    if (Parser.Token().Kind == tkUses) ImplementationUses = Parser.Token().Position;
}

void LocateProgramUses(const std::string& Text, int32_t& HeadingEnd, int32_t& UsesPos) {
    HeadingEnd = UsesPos = -1;
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    Parser.SkipToKind(tkProgram);
    if (Parser.Token().Kind == tkEndOfText) {
        // The failed search has used up the text. SetSourceText goes back to 0 without reading, so
        // a LIBRARY keyword at position 0 is still seen; SeekTo(0) would read it and SkipToKind
        // would then pass it.
        Parser.SetSourceText(Text.c_str());
        Parser.SkipToKind(tkLibrary);
        if (Parser.Token().Kind == tkEndOfText) return;
    }
    Parser.SkipToKind(tkSemicolon);
    if (Parser.Token().Kind == tkEndOfText) return;
    HeadingEnd = EndOf(Parser.Token());

    Parser.SeekTo(0);
    Parser.SkipToKind(tkUses);
    if (Parser.Token().Kind == tkUses) UsesPos = Parser.Token().Position;
}

bool FindUsesListEnd(int32_t& Pos, const std::string& Text, bool IsProgramFile) {
    if (Pos < 0 || Pos > TextLength(Text)) return false;
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    Parser.SeekTo(Pos);  // the USES keyword, not examined
    for (;;) {
        Parser.ReadToken();
        const TPasTokenKind Kind = Parser.Token().Kind;
        // Pos follows every token, filler included, so it is right whichever token ends the walk:
        // "uses A, B;" from 0 gives 9 and true.
        Pos = Parser.Token().Position;
        const bool Accepted = Kind == tkIdentifier || Kind == tkComma || Kind == tkDot ||
                              (IsProgramFile && (Kind == tkIn || Kind == tkQuotedString));
        if (!Accepted && !Parser.IsFiller()) return Kind == tkSemicolon;
    }
}

bool IsInInterfacePart(const std::string& Text, int32_t Pos) {
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    Parser.SkipToKind(tkImplementation);
    if (Parser.Token().Kind == tkImplementation) return Pos < Parser.Token().Position;
    return true;
}

int32_t FindUsedUnit(const std::string& Text, const std::string& UnitName, int32_t& Clause) {
    int32_t NameEnd;
    return FindUsedUnit(Text, UnitName, Clause, NameEnd);
}

int32_t FindUsedUnit(const std::string& Text, const std::string& UnitName, int32_t& Clause, int32_t& NameEnd) {
    TCodeReader Reader(Text);
    int32_t Start = -1;
    NameEnd = -1;
    const bool Found = FindName(Reader, Text, UnitName, Clause, Start, NameEnd);
    // Two clauses without the name leave 2 here; the caller gets 0 or 1 even when nothing is
    // found.
    if (Clause > 1) Clause = 1;
    return Found ? Start : -1;
}

bool GetUnitRemovalRanges(const std::string& Text, int32_t Pos, std::vector<TTextRange>& Ranges) {
    Ranges.clear();
    if (Pos < 0 || Pos >= TextLength(Text)) return false;
    TCodeReader Reader(Text);
    for (Reader.SkipToKind(tkUses); Reader.Kind() == tkUses && Reader.Token().Position < Pos;
         Reader.SkipToKind(tkUses)) {
        const TClause Clause = ReadClause(Reader, Text);
        // Pieces end at the semicolon, so a name from the tail lies beyond them and ends up with
        // no removal.
        if (Clause.Pieces.back().End <= Pos) continue;
        // Pos must be the entry's first code piece. In {$IFDEF X} A {$ELSE} B {$ENDIF} both names
        // share one entry that begins at A, so the position of B is refused.
        for (const TEntry& Entry : Clause.Entries)
            if (Entry.First >= 0 && Clause.Pieces[Entry.First].Start == Pos) {
                if (EntryRemoval(Clause, Entry, Text, Ranges)) return true;
                Ranges.clear();
                return false;
            }
        return false;
    }
    return false;
}

bool IsInConditionalBranch(const std::string& Text, int32_t From, int32_t Pos) {
    if (From < 0 || From >= Pos || From > TextLength(Text)) return false;
    TCodeReader Reader(Text);
    // Counts only blocks opened since From. At depth 0 an else or a close therefore belongs to a
    // block opened before From, and Pos is in another branch or outside that block.
    int Depth = 0;
    for (Reader.SeekTo(From); Reader.Kind() != tkEndOfText && Reader.Token().Position < Pos; Reader.ReadToken()) {
        switch (Reader.Directive()) {
            case TDirectiveKind::Open:
                ++Depth;
                break;
            case TDirectiveKind::Branch:
            case TDirectiveKind::Else:
                if (Depth == 0) return true;
                break;
            case TDirectiveKind::Close:
                if (Depth == 0) return true;
                --Depth;
                break;
            default:
                break;
        }
    }
    return Depth > 0;
}

int32_t FindPlaceReadUnderEveryDefine(const std::string& Text, int32_t UsesPos, bool& AfterUses) {
    AfterUses = false;
    if (UsesPos < 0 || UsesPos >= TextLength(Text)) return -1;
    TCodeReader Reader(Text);
    Reader.SeekTo(UsesPos);
    if (Reader.Kind() != tkUses) return -1;
    const TClause Clause = ReadClause(Reader, Text);
    // Each kind that FirstCodeKindsAfter collects must be allowed; a single other kind rejects the
    // place.
    auto NextIsOnly = [&](int32_t Pos, std::initializer_list<TPasTokenKind> Allowed) {
        std::vector<TPasTokenKind> Kinds;
        return FirstCodeKindsAfter(Text, Pos, Kinds) && std::all_of(Kinds.begin(), Kinds.end(), [&](TPasTokenKind K) {
                   return std::find(Allowed.begin(), Allowed.end(), K) != Allowed.end();
               });
    };
    // In "uses A, B {$IFDEF X}, C {$ENDIF};" C is inside the block, so B is tried: a comma or the
    // semicolon follows it, and its end is returned. Only the last outside entry is tried.
    for (auto Entry = Clause.Entries.rbegin(); Entry != Clause.Entries.rend(); ++Entry) {
        if (!Entry->Outside) continue;
        const int32_t End = Clause.Pieces[Entry->Last].End;
        if (NextIsOnly(End, {tkComma, tkSemicolon})) return End;
        break;
    }
    AfterUses = true;
    // In "uses {$IFDEF X} A {$ELSE} B {$ENDIF};" no entry stands outside, but a name comes next
    // either way, so a new name and its comma fit right after USES.
    if (NextIsOnly(Clause.Pieces[0].End, {tkIdentifier})) return Clause.Pieces[0].End;
    AfterUses = false;
    return -1;
}

bool IsIncludeBeforeCode(const std::string& Text, int32_t From) {
    if (From < 0 || From > TextLength(Text)) return false;
    TCodeReader Reader(Text);
    // The token at From counts too, and an include inside a conditional block is enough, as no
    // depth is kept.
    for (Reader.SeekTo(From); Reader.IsFiller(); Reader.ReadToken())
        if (Reader.Directive() == TDirectiveKind::Include) return true;
    return false;
}

std::vector<TTextRange> FindQualifiedReferences(const std::string& Text, const std::string& UnitName) {
    std::vector<TTextRange> Found;
    if (UnitName.empty()) return Found;
    // The code tokens outside the heading and the clauses, and the names the clauses use.
    std::vector<TCodeToken> Code;
    // Matching waits until the whole text is read, because a later clause can name the longer unit
    // that claims an earlier run.
    std::vector<std::string> Used;
    TCodeReader Reader(Text);
    bool AfterComment = false, First = true, Package = false;
    for (Reader.ReadToken(); Reader.Kind() != tkEndOfText; Reader.ReadToken()) {
        if (Reader.IsFiller()) {
            AfterComment = AfterComment || (Reader.Kind() != tkWhitespace && Reader.Kind() != tkLineBreak);
            continue;
        }
        const TPasTokenKind Kind = Reader.Kind();
        if (First) {
            First = false;
            Package = Kind == tkIdentifier && SameName(Reader.Token().GetTokenView(), "package");
            // Without this skip, the heading "unit Core.Utils.Text;" would count as a reference
            // through Core.Utils.
            if (Package || Kind == tkUnit || Kind == tkProgram || Kind == tkLibrary) {
                Reader.SkipToKind(tkSemicolon);
                continue;
            }
        }
        if (Kind == tkUses) {
            const TClause Clause = ReadClause(Reader, Text);
            for (const auto* Names : {&Clause.Names, &Clause.TailNames})
                for (const TName& Name : *Names) Used.push_back(Name.Name);
            AfterComment = false;
            continue;
        }
        if (Package && IsPackageClause(Reader)) {
            Reader.SkipToKind(tkSemicolon);
            continue;
        }
        Code.push_back({Kind, Reader.Token().Position, EndOf(Reader.Token()), AfterComment});
        AfterComment = false;
    }

    for (size_t I = 0; I < Code.size(); ++I) {
        size_t Next;
        if (I > 0 && Code[I - 1].Kind == tkDot) continue;
        if (!RunSpells(Code, Text, I, UnitName, Next)) continue;
        // A reference needs one dot and then something other than a dot; two dots in a row form a
        // range.
        if (Next + 1 >= Code.size() || Code[Next].Kind != tkDot || Code[Next + 1].Kind == tkDot) continue;
        bool Longer = false;
        for (const std::string& Name : Used) {
            size_t Unused;
            // With Core searched and Core.Utils used, Core.Utils.Run is passed over while Core.Run
            // is kept. The size test keeps the unit's own entry from claiming its references.
            Longer = Longer || (Name.size() > UnitName.size() && RunSpells(Code, Text, I, Name, Unused));
        }
        if (Longer) continue;
        Found.push_back({Code[I].Start, Code[Next - 1].End});
        // The loop's increment moves on to the dot after the name, which is not part of the range.
        I = Next - 1;
    }
    return Found;
}
