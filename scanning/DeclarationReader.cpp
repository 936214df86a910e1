/*
 * Lists the names a Pascal unit declares in its interface part, and finds where a text first uses
 * an identifier. ReadDeclarations works in two passes over one shared result. First the gatherer
 * flattens the unit and its include files into one token list, ending at the implementation part
 * and noting what it had to pass over. Then the parser walks that list by index, and each of its
 * skipping methods takes an index and answers the one to go on from. Tokens are views into the
 * source texts, so the texts must stay alive and unmoved until the parse is over.
 */
#include "scanning/DeclarationReader.h"

#include "scanning/CodeReader.h"
#include "scanning/PasTokenizer.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace {

// Include files within include files deeper than this are a loop, or as good as one; and a
// unit that reads more than this many, each of them twice, say, would take a lifetime.
constexpr int MaxIncludeDepth = 16;
constexpr size_t MaxIncludes = 256;

// Text is a view into the file's text, not a copy. File indexes the result's Files, where 0 is the
// unit itself; Line and Column count from 1, and Column counts bytes.
struct TTok {
    TPasTokenKind Kind;
    bool Conditional;
    std::string_view Text;
    int32_t File;
    int32_t Line;
    int32_t Column;
};

// The words that can never name anything; every other keyword of the tokenizer is a directive
// word (name, index, read, message, ...) that a declaration may take as its name.
bool IsReserved(TPasTokenKind Kind) {
    switch (Kind) {
        case tkAnd:
        case tkArray:
        case tkAs:
        case tkAsm:
        case tkBegin:
        case tkCase:
        case tkClass:
        case tkConst:
        case tkConstructor:
        case tkDestructor:
        case tkDispinterface:
        case tkDiv:
        case tkDo:
        case tkDownto:
        case tkElse:
        case tkEnd:
        case tkExcept:
        case tkExports:
        case tkFile:
        case tkFinalization:
        case tkFinally:
        case tkFor:
        case tkFunction:
        case tkGoto:
        case tkIf:
        case tkImplementation:
        case tkIn:
        case tkInherited:
        case tkInitialization:
        case tkInline:
        case tkInterface:
        case tkIs:
        case tkLabel:
        case tkLibrary:
        case tkMod:
        case tkNil:
        case tkNot:
        case tkObject:
        case tkOf:
        case tkOr:
        case tkPacked:
        case tkProcedure:
        case tkProgram:
        case tkProperty:
        case tkRaise:
        case tkRecord:
        case tkRepeat:
        case tkResourcestring:
        case tkSet:
        case tkShl:
        case tkShr:
        case tkString:
        case tkThen:
        case tkThreadvar:
        case tkTo:
        case tkTry:
        case tkType:
        case tkUnit:
        case tkUntil:
        case tkUses:
        case tkVar:
        case tkWhile:
        case tkWith:
        case tkXor:
            return true;
        default:
            return false;
    }
}

// Depends on the order of the token kinds: everything from tkAbsolute on counts as a word, so a
// symbol or literal kind added after it would pass for a name.
bool IsWordKind(TPasTokenKind Kind) { return Kind == tkIdentifier || Kind >= tkAbsolute; }

bool SameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (UpperAscii(A[I]) != UpperAscii(B[I])) return false;
    return true;
}

// The key under which declarations are looked up, since Pascal names ignore letter case. It has to
// fold letters just as SameText compares them.
std::string Folded(std::string_view Name) {
    std::string Result(Name);
    for (char& C : Result) C = UpperAscii(C);
    return Result;
}

// Keeps the closing slash so that a file name can be appended directly: "src/a/Main.pas" gives
// "src/a/". A path without a slash gives "", which leaves the name relative.
std::string FolderOf(const std::string& Path) {
    const size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The file name of an include directive whose opener starts at Pos: after the directive's
// word, up to the closer, blanks trimmed and quotes taken off; "" for {$I %DATE%} and the like.
std::string IncludeName(const std::string& Text, size_t Pos) {
    // Pos must be at an opener that DirectiveAt has recognized; 2 passes "{$" and 3 passes "(*$".
    // For "{$I 'defs.inc' }" the word ends at the blank, the closer bounds the name, and trimming
    // and unquoting leave defs.inc.
    size_t P = Pos + (Text[Pos] == '{' ? 2 : 3);
    while (P < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[P])) || Text[P] == '_')) ++P;
    const bool Brace = Text[Pos] == '{';
    size_t End = P;
    // A line end stops the name as well as the closer, so an unclosed directive cannot take the
    // rest of the file as its name.
    while (End < Text.size() && Text[End] != '\r' && Text[End] != '\n' &&
           !(Brace ? Text[End] == '}' : Text.compare(End, 2, "*)") == 0))
        ++End;
    while (P < End && (Text[P] == ' ' || Text[P] == '\t')) ++P;
    while (End > P && (Text[End - 1] == ' ' || Text[End - 1] == '\t')) --End;
    std::string Name = Text.substr(P, End - P);
    if (Name.size() >= 2 && Name.front() == '\'' && Name.back() == '\'') Name = Name.substr(1, Name.size() - 2);
    if (!Name.empty() && Name.front() == '%') return {};
    return Name;
}

// The text that does not read as source: the tokenizer stops at a NUL, and a file that
// holds one is no unit.
const char* Refusal(const std::string& Text) {
    if (Text.size() > MaxDeclarationText) return "larger than 16 MB";
    if (std::memchr(Text.data(), 0, Text.size())) return "a binary file";
    return nullptr;
}

// The tokens of the unit up to its implementation part, include files read in their places,
// without filler and directives.
class TTokenGatherer {
public:
    TTokenGatherer(TUnitDeclarations& Out, const TDeclarationSource& Source) : FOut(Out), FSource(Source) {}

    std::vector<TTok> Tokens;

    // Calls itself through Include, so an included file's tokens land between those before and
    // after its directive. Each call has its own parser and line count, while the conditional
    // depth and the stop flag carry over from file to file. Text must outlive Tokens.
    void Read(int32_t File, const std::string& Text, int Depth) {
        TmPasParser Parser;
        Parser.SetSourceText(Text.c_str());
        // Lines are counted forward from the last token rather than from the start each time,
        // which works because token positions only grow within a file.
        int32_t Counted = 0, Line = 1, LineStart = 0;
        const auto Advance = [&](int32_t To) {
            for (; Counted < To; ++Counted) {
                const char C = Text[size_t(Counted)];
                if (C == '\n' || (C == '\r' && Text[size_t(Counted) + 1] != '\n')) {
                    ++Line;
                    LineStart = Counted + 1;
                }
            }
        };
        // The flag, not just the return below, ends the work: an implementation word inside an
        // include file must also stop the files that include it.
        while (!FStop) {
            // Both values must be taken before the read. A comment may come in several pieces, and
            // only a piece whose read began outside a comment can hold the directive's opener.
            const bool Outside = Parser.CommentState() == csNone;
            int32_t From = Parser.ReadPos();
            Parser.ReadToken();
            const TmPasToken& Token = Parser.Token();
            if (Token.Kind == tkEndOfText) return;
            if (IsFillerKind(Token.Kind)) {
                if (!Outside || (Token.Kind != tkBraceComment && Token.Kind != tkParenComment)) continue;
                while (Text[size_t(From)] == '\n') ++From;
                switch (DirectiveAt(Text, From)) {
                    // Only the depth is tracked. $ELSE and $ELSEIF fall to the default, so the
                    // tokens of every branch are gathered, whatever the defines, and are marked
                    // conditional.
                    case TDirectiveKind::Open:
                        ++FConditional;
                        break;
                    case TDirectiveKind::Close:
                        // Subtracts 1 only while a block is open, so a stray $ENDIF leaves the
                        // depth at 0 instead of making it negative and hiding the next $IFDEF.
                        FConditional -= FConditional > 0;
                        break;
                    case TDirectiveKind::Include:
                        Include(File, IncludeName(Text, size_t(From)), Depth);
                        break;
                    default:
                        break;
                }
                continue;
            }
            if (Token.Kind == tkImplementation) {
                FStop = true;
                return;
            }
            Advance(Token.Position);
            Tokens.push_back(
                TTok{Token.Kind, FConditional > 0, Token.GetTokenView(), File, Line, Token.Position - LineStart + 1});
        }
    }

private:
    void Note(const std::string& Text) {
        if (!FOut.Note.empty()) FOut.Note += "; ";
        FOut.Note += Text;
    }

    // Read as the compiler reads it: beside the including file, then along the include path;
    // a name without an extension also as NAME.inc.
    void Include(int32_t From, const std::string& Name, int Depth) {
        if (Name.empty()) return;
        // The unit reads at depth 0, so files nested up to 16 deep are read and a directive inside
        // the sixteenth is refused. This is also what ends a file that includes itself.
        if (Depth >= MaxIncludeDepth) return Note("includes nested too deep at " + Name);
        // Files also holds the unit, so the limit is passed only once 256 includes have been read.
        // A file included twice takes two entries and counts twice.
        if (FOut.Files.size() > MaxIncludes) {
            if (!FTooMany) Note("more than 256 include files; " + Name + " and the rest passed over");
            FTooMany = true;
            return;
        }
        std::vector<std::string> Candidates;
        const bool Absolute = Name.front() == '/';
        // Only a dot after the last slash counts: "../defs" has no extension and is also tried as
        // "../defs.inc". Without a slash, rfind gives npos, and adding 1 wraps to 0, the start of
        // the name.
        const bool HasExtension = Name.find('.', Name.rfind('/') + 1) != std::string::npos;
        const auto AddIn = [&](const std::string& Folder) {
            Candidates.push_back(Folder + Name);
            if (!HasExtension) Candidates.push_back(Folder + Name + ".inc");
        };
        if (Absolute) {
            AddIn("");
        } else {
            AddIn(FolderOf(FOut.Files[size_t(From)]));
            for (const std::string& Folder : FSource.IncludePath)
                AddIn(Folder.empty() || Folder.back() == '/' ? Folder : Folder + '/');
        }
        for (const std::string& Path : Candidates) {
            std::string Text;
            if (!FSource.ReadFile || !FSource.ReadFile(Path, Text)) continue;
            // The first candidate that can be read settles the search: if its text is refused,
            // later folders are not tried.
            if (const char* Why = Refusal(Text)) return Note(Path + " passed over: " + Why);
            FOut.Files.push_back(Path);
            FTexts.push_back(std::move(Text));
            return Read(int32_t(FOut.Files.size() - 1), FTexts.back(), Depth + 1);
        }
        Note("include file " + Name + " not found");
    }

    TUnitDeclarations& FOut;
    const TDeclarationSource& FSource;
    // A deque because push_back leaves its existing strings where they are. Outer Read calls still
    // hold references to their texts while deeper includes append; a vector would move the strings
    // and leave those references and the views dangling.
    std::deque<std::string> FTexts;  // the included texts, which the tokens' views point into
    // Open conditional blocks across all files, so everything in a file included under an $IFDEF
    // is conditional too.
    int FConditional = 0;
    bool FStop = false;
    bool FTooMany = false;
};

enum class TSection { None, Type, Const, ResourceString, Var, ThreadVar };

// The interface part's declarations over the gathered tokens.
class TDeclarationParser {
public:
    TDeclarationParser(const std::vector<TTok>& Tokens, TUnitDeclarations& Out) : FT(Tokens), FOut(Out) {}

    void Parse() {
        // A text that does not begin with the unit word, such as a program, yields no declarations
        // and no note from here.
        if (FT.empty() || FT[0].Kind != tkUnit) return;
        size_t I = 1;
        for (; IsName(I) || Is(I, tkDot); ++I) FOut.UnitName += FT[I].Text;
        while (I < FT.size() && FT[I].Kind != tkInterface) ++I;
        if (I == FT.size()) {
            FOut.Note = FOut.Note.empty() ? "no interface part" : FOut.Note + "; no interface part";
            return;
        }
        ++I;
        // Decides how a name followed by ":", "=" or "," is read. Routines, properties and uses
        // clauses set it back to None, so what follows them is not taken for a declaration until a
        // new section word comes.
        TSection Section = TSection::None;
        while (I < FT.size()) {
            switch (FT[I].Kind) {
                case tkUses:
                    I = SkipPast(I);
                    Section = TSection::None;
                    continue;
                case tkType:
                    Section = TSection::Type;
                    ++I;
                    continue;
                case tkConst:
                    Section = TSection::Const;
                    ++I;
                    continue;
                case tkResourcestring:
                    Section = TSection::ResourceString;
                    ++I;
                    continue;
                case tkVar:
                    Section = TSection::Var;
                    ++I;
                    continue;
                case tkThreadvar:
                    Section = TSection::ThreadVar;
                    ++I;
                    continue;
                case tkProcedure:
                case tkFunction:
                    I = Routine(I, true);
                    Section = TSection::None;
                    continue;
                case tkProperty:
                    if (IsName(I + 1)) Add(I + 1, TDeclarationKind::Property);
                    I = SkipPast(I + 1);
                    Section = TSection::None;
                    continue;
                // Bodies are skipped whole, together with their own "end", so an "end" met at this
                // level closes the unit.
                case tkBegin:
                case tkInitialization:
                case tkEnd:
                    return;
                default:
                    break;
            }
            // Only a prefix when a name or routine word follows; in "generic: Integer" it is
            // itself the declared name and goes on to the test below.
            if (IsWord(I, "generic") && (IsName(I + 1) || Is(I + 1, tkProcedure) || Is(I + 1, tkFunction))) {
                ++I;
                continue;
            }
            if (IsWord(I, "operator") && !Is(I + 1, tkColon) && !Is(I + 1, tkEqual) && !Is(I + 1, tkComma)) {
                I = Routine(I, false);
                Section = TSection::None;
                continue;
            }
            // The token after the name tells a declaration from a directive: "Count: Integer"
            // passes, "deprecated;" does not. "<" is accepted only among types, where it opens
            // generic parameters.
            if (Section != TSection::None && IsName(I) &&
                (Is(I + 1, tkColon) || Is(I + 1, tkEqual) || Is(I + 1, tkComma) ||
                 (Section == TSection::Type && Is(I + 1, tkLess)))) {
                I = Declaration(I, Section);
                continue;
            }
            // A directive after a declaration (overload; cdecl; external 'c' name 'x';
            // deprecated;), or what is not understood: passed over to its end.
            I = SkipPast(I);
        }
    }

private:
    // This and the two tests below answer false past the last token, so callers may look ahead
    // without checking the range.
    bool Is(size_t I, TPasTokenKind Kind) const { return I < FT.size() && FT[I].Kind == Kind; }
    bool IsName(size_t I) const { return I < FT.size() && IsWordKind(FT[I].Kind) && !IsReserved(FT[I].Kind); }
    bool IsWord(size_t I, std::string_view Word) const {
        return I < FT.size() && FT[I].Kind == tkIdentifier && SameText(FT[I].Text, Word);
    }

    void Add(size_t I, TDeclarationKind Kind, bool Forward = false) {
        const TTok& T = FT[I];
        // One entry per name: the value stored is the index the new entry is about to get.
        // Overloads and repeats find the first entry, which keeps its kind and spelling.
        auto [Found, Fresh] = FSeen.try_emplace(Folded(T.Text), FOut.Declarations.size());
        if (Fresh) {
            FOut.Declarations.push_back(
                TDeclaration{std::string(T.Text), Kind, T.Conditional, T.File, T.Line, T.Column});
            if (Forward) FForward.push_back(Found->second);
            return;
        }
        TDeclaration& Known = FOut.Declarations[Found->second];
        // Stays conditional only if every declaration is. A name in both an $IFDEF and its $ELSE
        // remains conditional; one more declaration outside any block clears the mark.
        Known.Conditional = Known.Conditional && T.Conditional;
        // A forward class's declaration is where its body is.
        for (size_t& F : FForward) {
            // A repeated forward declaration moves nothing. Once the body is found, the slot
            // becomes SIZE_MAX, which matches no index, so a third declaration cannot move the
            // place again.
            if (F != Found->second || Forward) continue;
            Known.File = T.File;
            Known.Line = T.Line;
            Known.Column = T.Column;
            F = SIZE_MAX;
        }
    }

    // From "<" to after its ">"; a ">=" closes the parameters and is the "=" after them.
    size_t SkipGenericParameters(size_t I, bool& TookEqual) {
        // In "TBox<T>= class" the tokenizer delivers ">=" as one token. It brings the depth from 1
        // to 0 and sets TookEqual, so that the caller does not look for another "=". Parameters
        // never closed run to the end of the tokens.
        int Depth = 0;
        for (; I < FT.size(); ++I) {
            if (FT[I].Kind == tkLess) ++Depth;
            if (FT[I].Kind == tkGreater && --Depth == 0) return I + 1;
            if (FT[I].Kind == tkGreaterEqual && --Depth == 0) {
                TookEqual = true;
                return I + 1;
            }
        }
        return I;
    }

    size_t SkipParens(size_t I) {
        // Round and square brackets share one count: "(A, B[1])" goes 1, 2, 1, 0 and ends after
        // the last bracket. Without a closer the answer is the end of the tokens.
        int Depth = 0;
        for (; I < FT.size(); ++I) {
            const TPasTokenKind K = FT[I].Kind;
            if (K == tkOpenParen || K == tkOpenBracket) ++Depth;
            if ((K == tkCloseParen || K == tkCloseBracket) && --Depth <= 0) return I + 1;
        }
        return I;
    }

    static bool IsOpener(TPasTokenKind K) {
        return K == tkRecord || K == tkClass || K == tkObject || K == tkInterface || K == tkDispinterface ||
               K == tkType;
    }

    // Whether the class, object, interface, record or type (helper) word at I opens a body that an "end" closes.
    bool OpensBody(size_t I) {
        const TPasTokenKind K = FT[I].Kind;
        if (K == tkRecord) return true;
        if (K == tkType) return IsWord(I + 1, "helper");
        // "procedure of object" is a method pointer type and "object;" a forward declaration;
        // neither has an "end". Counting one as a body would swallow the declarations after it.
        if (K == tkObject) return !(I > 0 && FT[I - 1].Kind == tkOf) && !Is(I + 1, tkSemicolon);
        if (K != tkClass && K != tkInterface && K != tkDispinterface) return false;
        size_t J = I + 1;
        if (K == tkClass) {
            // In "class of TBase" and "class function F" the word opens nothing. The second kind
            // stands inside class bodies, where counting it would leave SkipBody waiting for an
            // "end" too many.
            const TPasTokenKind N = J < FT.size() ? FT[J].Kind : tkEndOfText;
            if (N == tkOf || N == tkProcedure || N == tkFunction || N == tkVar || N == tkProperty ||
                N == tkConstructor || N == tkDestructor || N == tkThreadvar || IsWord(J, "operator"))
                return false;
            while (IsWord(J, "sealed") || IsWord(J, "abstract")) ++J;
            if (IsWord(J, "helper")) {
                ++J;
                if (Is(J, tkOpenParen)) J = SkipParens(J);
                if (IsWord(J, "for")) J += 2;
                while (Is(J, tkDot)) J += 2;
                return true;
            }
        }
        // "EFault = class(Exception);" is complete without an "end": after the ancestor list comes
        // the semicolon, so it opens no body, just as "class;" does not.
        if (Is(J, tkOpenParen)) J = SkipParens(J);
        return !Is(J, tkSemicolon);
    }

    // From an opener to after the "end" that closes it.
    size_t SkipBody(size_t I) {
        // Nested bodies add to the depth: a class holding a record goes 1, 2, 1, 0. The "case" of
        // a variant record is not counted, because it shares the record's "end".
        int Depth = 0;
        for (; I < FT.size(); ++I) {
            const TPasTokenKind K = FT[I].Kind;
            if (IsOpener(K)) {
                if (OpensBody(I)) ++Depth;
            } else if (K == tkEnd && --Depth == 0) {
                return I + 1;
            }
        }
        return I;
    }

    // To after the ";" that ends what starts at I, passing over brackets and bodies.
    size_t SkipPast(size_t I) {
        // Semicolons inside brackets, as in "procedure(A: Integer; B: Integer);" or a record
        // constant, do not end the declaration. After a body the search goes on to the next ";",
        // so words between "end" and ";" are passed over too.
        int Depth = 0;
        while (I < FT.size()) {
            const TPasTokenKind K = FT[I].Kind;
            if (K == tkOpenParen || K == tkOpenBracket) ++Depth;
            // A stray closer must not take the depth below 0, or no later semicolon would be seen
            // at depth 0.
            if ((K == tkCloseParen || K == tkCloseBracket) && Depth > 0) --Depth;
            if (K == tkSemicolon && Depth == 0) return I + 1;
            if (IsOpener(K) && OpensBody(I)) {
                I = SkipBody(I);
                continue;
            }
            ++I;
        }
        return I;
    }

    // The names of an enumeration whose "(" is at I, declared in the unit's scope.
    void EnumMembers(size_t I) {
        // A member directly follows "(" or "," and is followed by ",", ")", "=" or ":=". In
        // "(maLow, maHigh = 4)" both names qualify; in the range "(1..10)" nothing does.
        const size_t End = SkipParens(I);
        for (size_t J = I + 1; J < End; ++J)
            if ((FT[J - 1].Kind == tkOpenParen || FT[J - 1].Kind == tkComma) && IsName(J) &&
                (Is(J + 1, tkComma) || Is(J + 1, tkCloseParen) || Is(J + 1, tkEqual) || Is(J + 1, tkAssign)))
                Add(J, TDeclarationKind::EnumMember);
    }

    size_t Declaration(size_t I, TSection Section) {
        switch (Section) {
            case TSection::Type: {
                const size_t Name = I++;
                bool TookEqual = false;
                if (Is(I, tkLess)) I = SkipGenericParameters(I, TookEqual);
                if (!TookEqual && Is(I, tkEqual)) ++I;
                // Passes the word in "TId = type Integer", but leaves "type helper" in place,
                // since OpensBody needs that word to find the body.
                if (Is(I, tkType) && !IsWord(I + 1, "helper")) ++I;
                if (Is(I, tkPacked)) ++I;
                // Stepping over "set of" lets "TOptions = set of (oA, oB)" declare oA and oB as
                // well.
                if (Is(I, tkSet) && Is(I + 1, tkOf)) I += 2;
                if (Is(I, tkOpenParen)) {
                    Add(Name, TDeclarationKind::Type);
                    EnumMembers(I);
                } else {
                    // Only a bare "class;" or its like is forward. "class(TBase);" is a full
                    // declaration, so its place is final.
                    const bool Forward =
                        (Is(I, tkClass) || Is(I, tkInterface) || Is(I, tkDispinterface) || Is(I, tkObject)) &&
                        Is(I + 1, tkSemicolon);
                    Add(Name, TDeclarationKind::Type, Forward);
                }
                return SkipPast(I);
            }
            case TSection::Const:
            case TSection::ResourceString:
                Add(I, Section == TSection::Const ? TDeclarationKind::Constant : TDeclarationKind::ResourceString);
                return SkipPast(I + 1);
            default: {
                const TDeclarationKind Kind =
                    Section == TSection::Var ? TDeclarationKind::Variable : TDeclarationKind::ThreadVar;
                for (; IsName(I); I += 2) {
                    Add(I, Kind);
                    if (!Is(I + 1, tkComma)) break;
                }
                if (Is(I + 1, tkColon) && Is(I + 2, tkOpenParen)) EnumMembers(I + 2);
                return SkipPast(I + 1);
            }
        }
    }

    // A procedure, function or operator header from its first word to after its ";".
    size_t Routine(size_t I, bool Named) {
        const TDeclarationKind Kind =
            FT[I].Kind == tkFunction ? TDeclarationKind::Function : TDeclarationKind::Procedure;
        ++I;
        // A name followed by a dot is qualified by another and declares nothing in the unit's
        // scope. Operators come with Named false and add nothing either.
        if (Named && IsName(I) && !Is(I + 1, tkDot)) Add(I, Kind);
        int Depth = 0;
        for (; I < FT.size(); ++I) {
            const TPasTokenKind K = FT[I].Kind;
            if (K == tkOpenParen || K == tkOpenBracket) ++Depth;
            if ((K == tkCloseParen || K == tkCloseBracket) && Depth > 0) --Depth;
            // Stops at the header's own semicolon, as those between parameters are inside
            // brackets. Directives such as "cdecl;" are left to Parse, which passes over them one
            // at a time.
            if (K == tkSemicolon && Depth == 0) return I + 1;
        }
        return I;
    }

    const std::vector<TTok>& FT;
    TUnitDeclarations& FOut;
    std::unordered_map<std::string, size_t> FSeen;
    // Indices into Declarations of the types so far seen only as forward declarations.
    std::vector<size_t> FForward;
};

}  // namespace

const char* DeclarationKindName(TDeclarationKind Kind) {
    // Indexed by the enumeration's value, so the order here must follow TDeclarationKind; a value
    // outside the table gives "".
    static const char* const Names[DeclarationKindCount] = {"type",           "enum member", "constant",
                                                            "resourcestring", "variable",    "threadvar",
                                                            "procedure",      "function",    "property"};
    const auto Index = size_t(Kind);
    return Index < DeclarationKindCount ? Names[Index] : "";
}

// Text is taken by value, which keeps the unit's characters alive for the tokens' views until the
// parse ends. The result holds copies of the names and may outlive it. A refused text gives just
// its path and a note.
TUnitDeclarations ReadDeclarations(const std::string& Path, std::string Text, const TDeclarationSource& Source) {
    TUnitDeclarations Result;
    // Must come before gathering: tokens of the unit carry file index 0, and Include looks up the
    // including file's folder in this list.
    Result.Files.push_back(Path);
    if (const char* Why = Refusal(Text)) {
        Result.Note = Path + " passed over: " + Why;
        return Result;
    }
    TTokenGatherer Gatherer(Result, Source);
    Gatherer.Read(0, Text, 0);
    TDeclarationParser(Gatherer.Tokens, Result).Parse();
    return Result;
}

// The byte position of the first matching word, or -1. Comments and string literals do not match,
// include files are not opened, and the identifier's own declaration counts as a use. For B in
// "unit A; uses B; var X: B;" the uses clause is passed over and the answer is 23.
int32_t FirstUseOf(const std::string& Text, std::string_view Identifier) {
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    bool InHeading = false;
    for (Parser.ReadNonFiller(); Parser.Token().Kind != tkEndOfText; Parser.ReadNonFiller()) {
        const TmPasToken& Token = Parser.Token();
        // From one of these words to the next semicolon, names only introduce units or the module
        // itself, so they are not uses.
        if (Token.Kind == tkUses || Token.Kind == tkUnit || Token.Kind == tkProgram || Token.Kind == tkLibrary)
            InHeading = true;
        else if (Token.Kind == tkSemicolon)
            InHeading = false;
        else if (!InHeading && IsWordKind(Token.Kind) && SameText(Token.GetTokenView(), Identifier))
            return Token.Position;
    }
    return -1;
}
