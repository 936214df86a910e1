#include "scanning/uUsesParser.h"

#include "scanning/CodeReader.h"
#include "scanning/PasTokenizer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

int32_t EndOf(const TmPasToken& Token) { return Token.Position + Token.Length; }

// The tokenizer's length of the text: up to its first NUL.
int32_t TextLength(const std::string& Text) { return int32_t(std::strlen(Text.c_str())); }

bool SameName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (UpperAscii(A[I]) != UpperAscii(B[I])) return false;
    return true;
}

// --- A uses clause, piece by piece --------------------------------------------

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
};

void AddPiece(TClause& Clause, const std::string& Text, const TCodeReader& Reader) {
    const TmPasToken& Token = Reader.Token();
    if (!Clause.Pieces.empty() && Clause.Pieces.back().End < Token.Position) {
        const int32_t From = Clause.Pieces.back().End;
        const bool OnlyLFs =
            std::all_of(Text.begin() + From, Text.begin() + Token.Position, [](char C) { return C == '\n'; });
        Clause.Pieces.push_back(
            {OnlyLFs ? TPieceKind::Blank : TPieceKind::Comment, tkNone, From, Token.Position, TDirectiveKind::None});
    }
    TPieceKind Kind = TPieceKind::Code;
    int32_t End = EndOf(Token);
    switch (Token.Kind) {
        case tkWhitespace:
            Kind = TPieceKind::Blank;
            break;
        case tkLineBreak:
            Kind = TPieceKind::Blank;
            End = Token.Position + 1;  // its Length counts the character after the CR
            break;
        case tkCommentLineBreak:
            Kind = TPieceKind::Comment;
            End = Token.Position + 1;
            break;
        case tkBraceComment:
        case tkParenComment:
        case tkLineComment:
            Kind = TPieceKind::Comment;
            break;
        default:
            break;
    }
    Clause.Pieces.push_back({Kind, Token.Kind, Token.Position, End, Reader.Directive()});
}

// The name of the code pieces Code: identifiers joined by dots, with no comment among them
// and no dot after them.
void AddName(TClause& Clause, const std::string& Text, const std::vector<int>& Code) {
    const auto& P = Clause.Pieces;
    if (Code.empty() || !P[Code[0]].Is(tkIdentifier)) return;
    size_t K = 0;
    while (K + 2 < Code.size() && P[Code[K + 1]].Is(tkDot) && P[Code[K + 2]].Is(tkIdentifier)) K += 2;
    if (K + 1 < Code.size() && P[Code[K + 1]].Is(tkDot)) return;
    for (int I = Code[0]; I < Code[K]; ++I)
        if (P[I].Kind == TPieceKind::Comment) return;
    TName Name{Code[0], Code[K], ""};
    for (size_t I = 0; I <= K; I += 2) {
        if (I > 0) Name.Name += '.';
        Name.Name.append(Text, size_t(P[Code[I]].Start), size_t(P[Code[I]].End - P[Code[I]].Start));
    }
    Clause.Names.push_back(std::move(Name));
}

// Reads the clause whose USES keyword the reader stands on, up to its semicolon or the end
// of the text, and cuts it into entries at its commas.
TClause ReadClause(TCodeReader& Reader, const std::string& Text) {
    TClause Clause;
    AddPiece(Clause, Text, Reader);
    for (;;) {
        Reader.ReadToken();
        if (Reader.Kind() == tkEndOfText) break;
        AddPiece(Clause, Text, Reader);
        if (Reader.Kind() == tkSemicolon) {
            Clause.Terminated = true;
            break;
        }
    }
    const int Count = int(Clause.Pieces.size()) - (Clause.Terminated ? 1 : 0);
    TEntry Entry;
    std::vector<int> Code;  // of the name being read
    for (int I = 1; I <= Count; ++I) {
        const bool Ends = I == Count || Clause.Pieces[I].Is(tkComma);
        if (!Ends) {
            const TPiece& Piece = Clause.Pieces[I];
            if (ChangesTheText(Piece.Directive)) {
                AddName(Clause, Text, Code);
                Code.clear();
            } else if (Piece.Kind == TPieceKind::Code) {
                if (Entry.First < 0) Entry.First = I;
                Entry.Last = I;
                Code.push_back(I);
            }
            continue;
        }
        if (I < Count) Entry.CommaAfter = I;
        AddName(Clause, Text, Code);
        Clause.Entries.push_back(Entry);
        Entry = TEntry{};
        Entry.CommaBefore = I < Count ? I : -1;
        Code.clear();
    }
    return Clause;
}

// The first of the first two uses clauses' names that is UnitName.
const TName* FindName(TCodeReader& Reader, const std::string& Text, const std::string& UnitName, TClause& Clause,
                      int32_t& ClauseIndex) {
    for (ClauseIndex = 0; ClauseIndex < 2; ++ClauseIndex) {
        Reader.SkipToKind(tkUses);
        if (Reader.Kind() == tkEndOfText) return nullptr;
        Clause = ReadClause(Reader, Text);
        for (const TName& Name : Clause.Names)
            if (SameName(Name.Name, UnitName)) return &Name;
    }
    return nullptr;
}

// --- Removal ----------------------------------------------------------------------

// The deletion of the pieces Deleted (ascending) and of every blank piece whose neighbours
// that are no blanks are both deleted; with BlanksAfter also the blanks after the last one.
// False when a directive that changes the compiler's text stands among them.
bool Deletion(const TClause& Clause, const std::vector<int>& Deleted, bool BlanksAfter, std::vector<TTextRange>& Ranges,
              bool& KeepsComment) {
    const auto& P = Clause.Pieces;
    const int Low = Deleted.front(), High = Deleted.back();
    std::vector<bool> Gone(P.size(), false);
    for (int I : Deleted) Gone[I] = true;
    KeepsComment = false;
    int LastSolid = Low;  // the last piece before I that is no blank
    for (int I = Low; I <= High; ++I) {
        if (ChangesTheText(P[I].Directive)) return false;
        if (P[I].Kind == TPieceKind::Comment) KeepsComment = true;
        if (P[I].Kind != TPieceKind::Blank) {
            // The blanks since the last solid piece go when both pieces around them go.
            if (Gone[I] && Gone[LastSolid])
                for (int J = LastSolid + 1; J < I; ++J) Gone[J] = true;
            LastSolid = I;
        }
    }
    if (BlanksAfter)
        for (int I = High + 1; I < int(P.size()) && P[I].Kind == TPieceKind::Blank; ++I) Gone[I] = true;
    Ranges.clear();
    for (int I = 0; I < int(P.size()); ++I) {
        if (!Gone[I]) continue;
        if (!Ranges.empty() && Ranges.back().End == P[I].Start)
            Ranges.back().End = P[I].End;
        else
            Ranges.push_back({P[I].Start, P[I].End});
    }
    return true;
}

bool IsBlankChar(char C) { return C != 0 && static_cast<unsigned char>(C) <= ' '; }

// The only entry goes with its clause. When the clause ends its line and holds no comment,
// the blanks and line breaks before it go too, so that no blank lines are left where it stood.
bool ClauseDeletion(const TClause& Clause, const TEntry& Entry, const std::string& Text,
                    std::vector<TTextRange>& Ranges) {
    std::vector<int> Deleted{0};
    for (int I = Entry.First; I <= Entry.Last; ++I)
        if (Clause.Pieces[I].Kind == TPieceKind::Code) Deleted.push_back(I);
    Deleted.push_back(int(Clause.Pieces.size()) - 1);
    bool KeepsComment;
    if (!Deletion(Clause, Deleted, false, Ranges, KeepsComment)) return false;
    if (KeepsComment) return true;
    size_t After = size_t(Clause.Pieces.back().End);
    while (IsBlankChar(Text[After]) && Text[After] != '\r' && Text[After] != '\n') ++After;
    if (Text[After] != 0 && Text[After] != '\r' && Text[After] != '\n') return true;
    int32_t Before = Clause.Pieces[0].Start;
    while (Before > 0 && IsBlankChar(Text[size_t(Before) - 1])) --Before;
    if (Before < Ranges.front().Start) Ranges.front().Start = Before;
    return true;
}

bool EntryRemoval(const TClause& Clause, const TEntry& Entry, const std::string& Text,
                  std::vector<TTextRange>& Ranges) {
    if (!Clause.Terminated || Entry.First < 0) return false;
    if (Entry.CommaBefore < 0 && Entry.CommaAfter < 0) return ClauseDeletion(Clause, Entry, Text, Ranges);
    std::vector<int> Own;
    for (int I = Entry.First; I <= Entry.Last; ++I)
        if (Clause.Pieces[I].Kind == TPieceKind::Code) Own.push_back(I);
    struct TOption {
        std::vector<TTextRange> Ranges;
        bool KeepsComment;
    };
    std::vector<TOption> Options;
    auto Try = [&](int Comma, bool After) {
        if (Comma < 0) return;
        std::vector<int> Deleted = Own;
        if (After)
            Deleted.push_back(Comma);
        else
            Deleted.insert(Deleted.begin(), Comma);
        TOption Option;
        if (Deletion(Clause, Deleted, After, Option.Ranges, Option.KeepsComment)) Options.push_back(Option);
    };
    Try(Entry.CommaAfter, true);
    Try(Entry.CommaBefore, false);
    // One stretch of text is the plainest removal; a comma across a comment goes by itself.
    for (bool AcrossComment : {false, true})
        for (const TOption& Option : Options)
            if (Option.KeepsComment == AcrossComment) {
                Ranges = Option.Ranges;
                return true;
            }
    return false;
}

// --- Qualified references ---------------------------------------------------------

struct TCodeToken {
    TPasTokenKind Kind;
    int32_t Start, End;
    bool AfterComment;  // a comment stands between it and the code token before it
};

bool IsPackageClause(const TCodeReader& Reader) {
    const std::string_view Word = Reader.Token().GetTokenView();
    return Reader.Kind() == tkIdentifier && (SameName(Word, "requires") || SameName(Word, "contains"));
}

// The run of identifiers and dots at Code[I] spells Name; Next is the index after the run.
bool RunSpells(const std::vector<TCodeToken>& Code, const std::string& Text, size_t I, std::string_view Name,
               size_t& Next) {
    for (size_t Part = 0;; ++Part) {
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
    if (Parser.Token().Position > ImplementationEnd) {
        ImplementationUses = Parser.Token().Position;
        return;
    }
    InterfaceUses = Parser.Token().Position;
    Parser.SkipToKind(tkUses);
    if (Parser.Token().Kind == tkUses) ImplementationUses = Parser.Token().Position;
}

void LocateProgramUses(const std::string& Text, int32_t& HeadingEnd, int32_t& UsesPos) {
    HeadingEnd = UsesPos = -1;
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    Parser.SkipToKind(tkProgram);
    if (Parser.Token().Kind == tkEndOfText) {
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
    TClause Found;
    NameEnd = -1;
    const TName* Name = FindName(Reader, Text, UnitName, Found, Clause);
    if (Clause > 1) Clause = 1;
    if (!Name) return -1;
    NameEnd = Found.Pieces[Name->Last].End;
    return Found.Pieces[Name->First].Start;
}

bool GetUnitRemovalRanges(const std::string& Text, int32_t Pos, std::vector<TTextRange>& Ranges) {
    Ranges.clear();
    if (Pos < 0 || Pos >= TextLength(Text)) return false;
    TCodeReader Reader(Text);
    for (Reader.SkipToKind(tkUses); Reader.Kind() == tkUses && Reader.Token().Position < Pos;
         Reader.SkipToKind(tkUses)) {
        const TClause Clause = ReadClause(Reader, Text);
        if (Clause.Pieces.back().End <= Pos) continue;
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
    int Depth = 0;
    for (Reader.SeekTo(From); Reader.Kind() != tkEndOfText && Reader.Token().Position < Pos; Reader.ReadToken()) {
        switch (Reader.Directive()) {
            case TDirectiveKind::Open:
                ++Depth;
                break;
            case TDirectiveKind::Branch:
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

std::vector<TTextRange> FindQualifiedReferences(const std::string& Text, const std::string& UnitName) {
    std::vector<TTextRange> Found;
    if (UnitName.empty()) return Found;
    // The code tokens outside the heading and the clauses, and the names the clauses use.
    std::vector<TCodeToken> Code;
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
            if (Package || Kind == tkUnit || Kind == tkProgram || Kind == tkLibrary) {
                Reader.SkipToKind(tkSemicolon);
                continue;
            }
        }
        if (Kind == tkUses) {
            for (const TName& Name : ReadClause(Reader, Text).Names) Used.push_back(Name.Name);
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
        if (Next + 1 >= Code.size() || Code[Next].Kind != tkDot || Code[Next + 1].Kind == tkDot) continue;
        bool Longer = false;
        for (const std::string& Name : Used) {
            size_t Unused;
            Longer = Longer || (Name.size() > UnitName.size() && RunSpells(Code, Text, I, Name, Unused));
        }
        if (Longer) continue;
        Found.push_back({Code[I].Start, Code[Next - 1].End});
        I = Next - 1;
    }
    return Found;
}
