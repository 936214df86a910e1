#include "scanning/CodeReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool IsNameChar(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

bool IsComment(TPasTokenKind Kind) { return Kind == tkBraceComment || Kind == tkParenComment; }

}  // namespace

TDirectiveKind DirectiveAt(const std::string& Text, int32_t Pos) {
    const char* S = Text.c_str();
    const size_t Length = Text.size();
    size_t P = size_t(Pos);
    if (Pos < 0 || P + 1 >= Length) return TDirectiveKind::None;
    if (S[P] == '{' && S[P + 1] == '$')
        P += 2;
    else if (S[P] == '(' && S[P + 1] == '*' && P + 2 < Length && S[P + 2] == '$')
        P += 3;
    else
        return TDirectiveKind::None;
    std::string Name;
    for (; P < Length && IsNameChar(S[P]); ++P) Name += UpperAscii(S[P]);
    if (Name == "IF" || Name == "IFDEF" || Name == "IFNDEF" || Name == "IFOPT" || Name == "IFC")
        return TDirectiveKind::Open;
    if (Name == "ELSE" || Name == "ELSEC") return TDirectiveKind::Else;
    if (Name == "ELSEIF" || Name == "ELIFC") return TDirectiveKind::Branch;
    if (Name == "ENDIF" || Name == "IFEND" || Name == "ENDC") return TDirectiveKind::Close;
    // {$I+} and {$I-} are a switch; {$I name} and {$I %DATE%} put text in the directive's place.
    if (Name == "INCLUDE" || (Name == "I" && P < Length && S[P] != '+' && S[P] != '-')) return TDirectiveKind::Include;
    return TDirectiveKind::Other;
}

TCodeReader::TCodeReader(const std::string& Text) : FText(Text) { FParser.SetSourceText(FText.c_str()); }

void TCodeReader::Classify(int32_t From) {
    FDirective = TDirectiveKind::None;
    if (!IsComment(FParser.Token().Kind)) return;
    // The tokenizer passes over LFs before the opener, and may deliver a comment's first
    // piece from its next line on; the opener is where the read began.
    while (FText.c_str()[From] == '\n') ++From;
    FDirective = DirectiveAt(FText, From);
}

void TCodeReader::ReadToken() {
    const bool Outside = FParser.CommentState() == csNone;
    const int32_t From = FParser.ReadPos();
    FParser.ReadToken();
    if (Outside)
        Classify(From);
    else
        FDirective = TDirectiveKind::None;
}

void TCodeReader::ReadNonFiller() {
    do ReadToken();
    while (IsFiller());
}

void TCodeReader::SeekTo(int32_t Pos) {
    FParser.SeekTo(Pos);
    Classify(Pos);
}

void TCodeReader::SkipToKind(TPasTokenKind Kind) {
    do ReadToken();
    while (this->Kind() != Kind && this->Kind() != tkEndOfText);
}

bool FirstCodeKindsAfter(const std::string& Text, int32_t Pos, std::vector<TPasTokenKind>& Kinds) {
    Kinds.clear();
    if (Pos < 0 || size_t(Pos) > std::strlen(Text.c_str())) return false;
    // The directives up to the first code token outside every block they open (or the close of
    // the block Pos lies in), and the code tokens among them; a way ends at its first code token.
    struct TItem {
        TDirectiveKind Directive;
        TPasTokenKind Kind;
    };
    std::vector<TItem> Items;
    TCodeReader Reader(Text);
    Reader.SeekTo(Pos);
    // A way that reaches the end of the items has left the text or the branch Pos lies in.
    for (int Depth = 0; Reader.Kind() != tkEndOfText; Reader.ReadToken()) {
        const TDirectiveKind Directive = Reader.Directive();
        if (!Reader.IsFiller()) {
            Items.push_back({TDirectiveKind::None, Reader.Kind()});
            if (Depth == 0) break;
        } else if (ChangesTheText(Directive)) {
            if (Directive == TDirectiveKind::Open) ++Depth;
            if (Directive != TDirectiveKind::Open && Directive != TDirectiveKind::Include && Depth == 0) break;
            if (Directive == TDirectiveKind::Close) --Depth;
            Items.push_back({Directive, tkNone});
        }
    }
    const size_t N = Items.size();
    // For each opener its close (N: none before the end) and whether it has an $ELSE; for each
    // $ELSE, $ELSEIF and close the opener it belongs to.
    std::vector<size_t> CloseOf(N, N), OpenerOf(N, N), Stack;
    std::vector<std::vector<size_t>> BranchesOf(N);
    std::vector<bool> HasElse(N, false);
    for (size_t I = 0; I < N; ++I) {
        const TDirectiveKind Directive = Items[I].Directive;
        if (Directive == TDirectiveKind::Open) Stack.push_back(I);
        if (Directive != TDirectiveKind::Branch && Directive != TDirectiveKind::Else &&
            Directive != TDirectiveKind::Close)
            continue;
        OpenerOf[I] = Stack.back();
        if (Directive != TDirectiveKind::Close) BranchesOf[Stack.back()].push_back(I);
        if (Directive == TDirectiveKind::Else) HasElse[Stack.back()] = true;
        if (Directive == TDirectiveKind::Close) {
            CloseOf[Stack.back()] = I;
            Stack.pop_back();
        }
    }
    std::vector<bool> Seen(N + 1, false);
    std::vector<size_t> Work{0};
    auto Visit = [&](size_t I) {
        if (!Seen[I]) Work.push_back(I);
    };
    while (!Work.empty()) {
        const size_t I = Work.back();
        Work.pop_back();
        if (Seen[I]) continue;
        Seen[I] = true;
        if (I == N) return false;
        switch (Items[I].Directive) {
            case TDirectiveKind::None:
                if (std::find(Kinds.begin(), Kinds.end(), Items[I].Kind) == Kinds.end()) Kinds.push_back(Items[I].Kind);
                break;
            case TDirectiveKind::Open:
                Visit(I + 1);
                for (size_t Branch : BranchesOf[I]) Visit(Branch + 1);
                if (!HasElse[I]) Visit(CloseOf[I] == N ? N : CloseOf[I] + 1);
                break;
            case TDirectiveKind::Branch:
            case TDirectiveKind::Else: {
                // Reached in order, it ends the branch before it: the way goes on after the close.
                const size_t Close = CloseOf[OpenerOf[I]];
                Visit(Close == N ? N : Close + 1);
                break;
            }
            case TDirectiveKind::Close:
                Visit(I + 1);
                break;
            default:  // an include
                return false;
        }
    }
    return true;
}
