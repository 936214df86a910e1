#include "scanning/CodeReader.h"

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
    if (Name == "ELSE" || Name == "ELSEIF" || Name == "ELSEC" || Name == "ELIFC") return TDirectiveKind::Branch;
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
