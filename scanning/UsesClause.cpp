#include "scanning/UsesClause.h"

#include <algorithm>

bool SameName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (UpperAscii(A[I]) != UpperAscii(B[I])) return false;
    return true;
}

namespace {

int32_t EndOf(const TmPasToken& Token) { return Token.Position + Token.Length; }

void AddPiece(std::vector<TPiece>& Pieces, const std::string& Text, const TCodeReader& Reader) {
    const TmPasToken& Token = Reader.Token();
    if (!Pieces.empty() && Pieces.back().End < Token.Position) {
        const int32_t From = Pieces.back().End;
        const bool OnlyLFs =
            std::all_of(Text.begin() + From, Text.begin() + Token.Position, [](char C) { return C == '\n'; });
        Pieces.push_back(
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
    Pieces.push_back({Kind, Token.Kind, Token.Position, End, Reader.Directive()});
}

// The name of the code pieces Code: identifiers joined by dots, with no comment among them
// and no dot after them.
void AddName(const std::vector<TPiece>& P, std::vector<TName>& Names, const std::string& Text,
             const std::vector<int>& Code) {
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
    Names.push_back(std::move(Name));
}

// Reads on past the semicolon at Depth inside the blocks the clause opened, to their close.
void ReadTail(TClause& Clause, TCodeReader& Reader, const std::string& Text, int Depth) {
    const int32_t Semicolon = Reader.Token().Position;
    std::vector<int> Code;
    for (;;) {
        Reader.ReadToken();
        const TPasTokenKind Kind = Reader.Kind();
        if (Kind == tkEndOfText) break;
        if (!Reader.IsFiller() && Kind != tkIdentifier && Kind != tkDot && Kind != tkComma && Kind != tkSemicolon &&
            Kind != tkIn && Kind != tkQuotedString)
            break;
        AddPiece(Clause.Tail, Text, Reader);
        const TPiece& Piece = Clause.Tail.back();
        const int I = int(Clause.Tail.size()) - 1;
        if (ChangesTheText(Piece.Directive) || Piece.Is(tkComma) || Piece.Is(tkSemicolon)) {
            AddName(Clause.Tail, Clause.TailNames, Text, Code);
            Code.clear();
        } else if (Piece.Kind == TPieceKind::Code) {
            Code.push_back(I);
        }
        if (Piece.Directive == TDirectiveKind::Open) ++Depth;
        if (Piece.Directive == TDirectiveKind::Close && --Depth == 0) break;
    }
    AddName(Clause.Tail, Clause.TailNames, Text, Code);
    // The next clause is looked for after the semicolon, as without a tail.
    Reader.SeekTo(Semicolon);
}

}  // namespace

TClause ReadClause(TCodeReader& Reader, const std::string& Text) {
    TClause Clause;
    AddPiece(Clause.Pieces, Text, Reader);
    int OpenBlocks = 0;
    for (;;) {
        Reader.ReadToken();
        if (Reader.Kind() == tkEndOfText) break;
        AddPiece(Clause.Pieces, Text, Reader);
        if (Reader.Directive() == TDirectiveKind::Open) ++OpenBlocks;
        if (Reader.Directive() == TDirectiveKind::Close) --OpenBlocks;
        if (Reader.Kind() == tkSemicolon) {
            Clause.Terminated = true;
            if (OpenBlocks > 0) ReadTail(Clause, Reader, Text, OpenBlocks);
            break;
        }
    }
    const int Count = int(Clause.Pieces.size()) - (Clause.Terminated ? 1 : 0);
    TEntry Entry;
    std::vector<int> Code;  // of the name being read
    int Depth = 0;          // of the blocks the clause opened
    bool DirectiveInEntry = false;
    for (int I = 1; I <= Count; ++I) {
        const bool Ends = I == Count || Clause.Pieces[I].Is(tkComma);
        if (!Ends) {
            const TPiece& Piece = Clause.Pieces[I];
            if (ChangesTheText(Piece.Directive)) {
                AddName(Clause.Pieces, Clause.Names, Text, Code);
                Code.clear();
                if (Piece.Directive == TDirectiveKind::Open) ++Depth;
                if (Piece.Directive == TDirectiveKind::Close) --Depth;
                DirectiveInEntry = DirectiveInEntry || Entry.First >= 0;
            } else if (Piece.Kind == TPieceKind::Code) {
                if (Entry.First < 0) Entry.Outside = Depth == 0;
                Entry.Outside = Entry.Outside && Depth == 0 && !DirectiveInEntry;
                if (Entry.First < 0) Entry.First = I;
                Entry.Last = I;
                Code.push_back(I);
            }
            continue;
        }
        DirectiveInEntry = false;
        if (I < Count) Entry.CommaAfter = I;
        AddName(Clause.Pieces, Clause.Names, Text, Code);
        Clause.Entries.push_back(Entry);
        Entry = TEntry{};
        Entry.CommaBefore = I < Count ? I : -1;
        Code.clear();
    }
    return Clause;
}

namespace {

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

}  // namespace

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
