#include "host/ui/PascalHighlighter.h"

#include "scanning/PasTokenizer.h"

#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <string>

namespace {
// A block's state: the comment it ends in (csParen or csBrace, 0 for none), and
// whether that comment is a compiler directive. -1 is a block not coloured yet.
constexpr int CommentMask = 3;
constexpr int DirectiveBit = 4;
constexpr int NotColoured = -1;

bool IsComment(TPasTokenKind Kind) { return Kind == tkParenComment || Kind == tkBraceComment || Kind == tkLineComment; }

bool IsDirectiveOpener(std::string_view Piece) { return Piece.starts_with("{$") || Piece.starts_with("(*$"); }

// The colour of a token outside comments; false for uncoloured ones.
bool ColourOf(TPasTokenKind Kind, TPascalColour& Colour) {
    if (Kind >= tkAbsolute) {
        Colour = TPascalColour::Keyword;
        return true;
    }
    switch (Kind) {
        case tkNumber:
        case tkFloat:
        case tkHexNumber:
            Colour = TPascalColour::Number;
            return true;
        case tkQuotedString:
        case tkUnterminatedString:
        case tkCharCode:
            Colour = TPascalColour::String;
            return true;
        default:
            return false;
    }
}

// Words the tokenizer takes as keywords that are reserved only in their own places (a
// routine's or a property's directives, visibility, two type names); elsewhere they are
// names: Circle.Name, Items[Index: Integer], Read(F, X).
constexpr TPasTokenKind DirectiveWords[] = {
    tkAbsolute, tkAbstract,  tkAssembler, tkAutomated, tkCdecl,      tkDefault,  tkDispid,   tkDynamic,
    tkExport,   tkExternal,  tkFar,       tkForward,   tkImplements, tkIndex,    tkInt64,    tkLongword,
    tkMessage,  tkName,      tkNear,      tkNodefault, tkOut,        tkOverload, tkOverride, tkPascal,
    tkPrivate,  tkProtected, tkPublic,    tkPublished, tkRead,       tkReadonly, tkRegister, tkReintroduce,
    tkResident, tkSafecall,  tkStdcall,   tkStored,    tkVirtual,    tkWrite,    tkWriteonly};
// The words that follow an operand: before one of them a directive word is a name.
constexpr TPasTokenKind OperatorWords[] = {tkOf,  tkThen, tkDo,  tkTo,  tkDownto, tkAnd, tkOr, tkXor,
                                           tkDiv, tkMod,  tkShl, tkShr, tkIn,     tkIs,  tkAs};

template <size_t N>
constexpr bool IsOneOf(TPasTokenKind Kind, const TPasTokenKind (&Kinds)[N]) {
    for (TPasTokenKind Each : Kinds)
        if (Each == Kind) return true;
    return false;
}

bool IsDirectiveWord(TPasTokenKind Kind) { return IsOneOf(Kind, DirectiveWords); }

bool IsPunctuator(TPasTokenKind Kind) { return Kind >= tkAssign && Kind <= tkSymbol; }

// Before a name: a dot, an operator, an opening bracket or a comma; a directive follows a
// semicolon, a closing bracket, a name or a literal.
bool NameFollows(TPasTokenKind Previous) {
    return IsPunctuator(Previous) && Previous != tkSemicolon && Previous != tkCloseParen && Previous != tkCloseBracket;
}

// After a name: any punctuator but the semicolon, or an operator or clause word.
bool NamePrecedes(TPasTokenKind Next) {
    return IsOneOf(Next, OperatorWords) || (IsPunctuator(Next) && Next != tkSemicolon);
}

bool IsFiller(TPasTokenKind Kind) { return Kind == tkWhitespace || Kind == tkLineBreak || Kind == tkCommentLineBreak; }
}  // namespace

std::vector<TColourRun> ColourLine(std::string_view Line, int& State) {
    // The tokenizer reads up to a NUL, which a line of bytes may hold.
    std::string Text(Line);
    std::replace(Text.begin(), Text.end(), '\0', ' ');
    TmPasParser Parser;
    Parser.SetSourceText(Text.c_str());
    bool Directive = State > 0 && (State & DirectiveBit);
    TCommentState Before = State > 0 ? TCommentState(State & CommentMask) : csNone;
    Parser.SeekTo(0, Before);
    std::vector<TColourRun> Runs;
    auto Add = [&Runs](int Start, int Length, TPascalColour Colour) {
        if (!Runs.empty() && Runs.back().Colour == Colour && Runs.back().Start + Runs.back().Length == Start)
            Runs.back().Length += Length;
        else
            Runs.push_back({Start, Length, Colour});
    };
    // A directive word waits for the token after it, which tells whether it is a name.
    struct {
        bool Waiting = false;
        int Start = 0, Length = 0;
    } Pending;
    TPasTokenKind Previous = tkNone;
    for (; Parser.Token().Kind != tkEndOfText; Parser.ReadToken()) {
        const TmPasToken& Token = Parser.Token();
        // A comment in between tells nothing; the word is a directive then, as at the line's end.
        if (Pending.Waiting && !IsFiller(Token.Kind)) {
            if (IsComment(Token.Kind) || !NamePrecedes(Token.Kind))
                Add(Pending.Start, Pending.Length, TPascalColour::Keyword);
            Pending.Waiting = false;
        }
        TPascalColour Colour;
        if (IsComment(Token.Kind)) {
            // The piece that opens a comment says what it is; the pieces on later lines follow it.
            if (Before == csNone) Directive = IsDirectiveOpener(Token.GetTokenView());
            Colour = Directive ? TPascalColour::Directive : TPascalColour::Comment;
        } else if (IsDirectiveWord(Token.Kind)) {
            Pending = {!NameFollows(Previous), Token.Position, Token.Length};
            Previous = Token.Kind;
            Before = Parser.CommentState();
            continue;
        } else if (!ColourOf(Token.Kind, Colour)) {
            if (!IsFiller(Token.Kind)) Previous = Token.Kind;
            Before = Parser.CommentState();
            continue;
        }
        if (!IsComment(Token.Kind)) Previous = Token.Kind;
        Add(Token.Position, Token.Length, Colour);
        Before = Parser.CommentState();
    }
    if (Pending.Waiting) Add(Pending.Start, Pending.Length, TPascalColour::Keyword);
    TCommentState After = Parser.CommentState();
    State = After == csParen || After == csBrace ? int(After) | (Directive ? DirectiveBit : 0) : 0;
    return Runs;
}

void ColouredTextLayout::documentChanged(int Position, int Removed, int Added) {
    Q_UNUSED(Removed);
    QPlainTextDocumentLayout::documentChanged(Position, 0, std::max(Added, 1));
    FRecoloured = QTextBlock();
}

void ColouredTextLayout::SetColours(const QTextBlock& Block, const QList<QTextLayout::FormatRange>& Ranges) {
    // A line never laid out has no rectangle to keep: the plain layout lays it out to learn one.
    if (Block.layout()->lineCount() > 0) {
        FRecoloured = Block;
        FRecolouredRect = QPlainTextDocumentLayout::blockBoundingRect(Block);
    }
    Block.layout()->setFormats(Ranges);
}

QRectF ColouredTextLayout::blockBoundingRect(const QTextBlock& Block) const {
    // As the plain layout answers for a line whose text changed until it lays it out again.
    if (Block == FRecoloured && Block.layout()->lineCount() == 0) return FRecolouredRect;
    return QPlainTextDocumentLayout::blockBoundingRect(Block);
}

PascalHighlighter::PascalHighlighter(QTextDocument* Document)
    : QObject(Document), FDocument(Document), FLayout(qobject_cast<ColouredTextLayout*>(Document->documentLayout())) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, [this] { ColourWaiting(ChunkBlocks); });
    connect(Document, &QTextDocument::contentsChange, this, &PascalHighlighter::ContentsChange);
    ColourFrom(Document->firstBlock(), Document->lastBlock(), ImmediateBlocks);
}

namespace {
QTextCharFormat MakeFormat(TPascalColour Colour) {
    QTextCharFormat format;
    switch (Colour) {
        case TPascalColour::Keyword:
            format.setForeground(QColor(0x00, 0x00, 0x80));
            format.setFontWeight(QFont::Bold);
            break;
        case TPascalColour::Comment:
            format.setForeground(QColor(0x00, 0x80, 0x00));
            format.setFontItalic(true);
            break;
        case TPascalColour::Directive:
            format.setForeground(QColor(0x00, 0x80, 0x80));
            break;
        case TPascalColour::String:
            format.setForeground(QColor(0xa3, 0x15, 0x15));
            break;
        case TPascalColour::Number:
            format.setForeground(QColor(0x80, 0x00, 0xa0));
            break;
    }
    return format;
}
}  // namespace

QTextCharFormat PascalHighlighter::Format(TPascalColour Colour) {
    static const QTextCharFormat formats[] = {
        MakeFormat(TPascalColour::Keyword), MakeFormat(TPascalColour::Comment), MakeFormat(TPascalColour::Directive),
        MakeFormat(TPascalColour::String),  MakeFormat(TPascalColour::Number),
    };
    return formats[int(Colour)];
}

void PascalHighlighter::Finish() {
    while (!FPending.empty()) ColourWaiting(INT_MAX);
}

void PascalHighlighter::ContentsChange(int Position, int Removed, int Added) {
    Q_UNUSED(Removed);
    QTextBlock first = FDocument->findBlock(Position);
    QTextBlock last = FDocument->findBlock(Position + Added);
    if (!last.isValid()) last = FDocument->lastBlock();
    if (first.isValid()) ColourFrom(first, last, ImmediateBlocks);
}

void PascalHighlighter::ColourFrom(QTextBlock Block, const QTextBlock& Last, int Budget) {
    QTextBlock previous = Block.previous();
    int state = previous.isValid() ? std::max(previous.userState(), 0) : 0;
    int number = Block.blockNumber(), lastNumber = Last.blockNumber();
    // The lines whose colours changed are laid out again together: one by one
    // would lay out each at once, also those nobody sees yet.
    QTextBlock firstDirty, lastDirty;
    for (; Block.isValid(); Block = Block.next(), ++number) {
        if (Budget-- <= 0) {
            // Whatever the lines after it were coloured for, the state they start in may have changed.
            Block.setUserState(NotColoured);
            FPending.push_back({QTextCursor(Block), QTextCursor(lastNumber > number ? Last : Block)});
            FTimer.start();
            break;
        }
        int before = Block.userState();
        if (ColourBlock(Block, state)) {
            if (!firstDirty.isValid()) firstDirty = Block;
            lastDirty = Block;
        }
        if (state == before && number >= lastNumber) break;
    }
    if (firstDirty.isValid())
        FDocument->markContentsDirty(firstDirty.position(),
                                     lastDirty.position() + lastDirty.length() - firstDirty.position());
}

bool PascalHighlighter::ColourBlock(QTextBlock& Block, int& State) {
    QList<QTextLayout::FormatRange> ranges;
    for (const TColourRun& run : ColourLine(Block.text().toLatin1().toStdString(), State))
        ranges.append({run.Start, run.Length, Format(run.Colour)});
    Block.setUserState(State);
    QTextLayout* layout = Block.layout();
    if (layout->formats() == ranges) return false;
    if (FLayout)
        FLayout->SetColours(Block, ranges);
    else
        layout->setFormats(ranges);
    return true;
}

void PascalHighlighter::ColourWaiting(int Budget) {
    if (FPending.empty()) return;
    // The earliest first: the lines before it are then right, so it starts in the right state.
    auto earliest = std::min_element(FPending.begin(), FPending.end(), [](const TPending& A, const TPending& B) {
        return A.From.position() < B.From.position();
    });
    TPending next = *earliest;
    FPending.erase(earliest);
    ColourFrom(next.From.block(), next.Last.block(), Budget);
    if (!FPending.empty()) FTimer.start();
}
