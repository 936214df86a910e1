#pragma once
// Pascal colouring of a source editor by the project's own tokenizer:
// keywords, comments, compiler directives, strings and numbers.
//
// A document is coloured a line (a block) at a time. Each block keeps as its
// user state the comment that runs on past its end, so a change colours its
// own lines and then the following ones only while that state changes. When
// a change reaches further than a few hundred lines (an opened comment), the
// rest is coloured in chunks from the event loop: no keystroke waits for the
// whole file.
//
// A document it colours is laid out by a ColouredTextLayout, so that a keystroke
// repaints its own line and not the whole view.

#include <QObject>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <cstdint>
#include <string_view>
#include <vector>

class QTextDocument;

enum class TPascalColour : uint8_t { Keyword, Comment, Directive, String, Number };

struct TColourRun {
    int Start = 0;
    int Length = 0;
    TPascalColour Colour = TPascalColour::Keyword;
};

// The coloured runs of one line, which holds no line break. State is what the
// line before ended in (0 for the first line) and becomes what this one ends in.
std::vector<TColourRun> ColourLine(std::string_view Line, int& State);

// The plain text layout, told only what a change brought in. New colours of a line
// mark its whole text changed, removed and added alike; the plain layout takes the
// two lengths together for the span after the change, which then reaches into the
// next line, and so it lays out and repaints the whole view. The lines a change
// can leave laid out wrongly all lie in what it brought in, or are the line it
// starts in when it brought nothing in.
//
// New colours take a line's layout away. Told of the change, the plain layout asks for
// the line's rectangle before laying it out, to see whether its height changed, and
// would lay it out twice; the rectangle it had before its colours changed stands in
// until it is laid out, so a keystroke lays out its line once.
class ColouredTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    void SetColours(const QTextBlock& Block, const QList<QTextLayout::FormatRange>& Ranges);
    QRectF blockBoundingRect(const QTextBlock& Block) const override;

protected:
    void documentChanged(int Position, int Removed, int Added) override;

private:
    QTextBlock FRecoloured;
    QRectF FRecolouredRect;
};

class PascalHighlighter : public QObject {
    Q_OBJECT
public:
    // Colours the document's first lines at once and the rest from the event loop.
    explicit PascalHighlighter(QTextDocument* Document);

    static QTextCharFormat Format(TPascalColour Colour);
    // Colours at once what is still waiting.
    void Finish();
    bool Waiting() const { return !FPending.empty(); }

    // Lines coloured at once after a change; the rest waits for the event loop.
    static constexpr int ImmediateBlocks = 100;
    // Lines coloured in one turn of the event loop.
    static constexpr int ChunkBlocks = 3000;

private:
    // Lines from Block whose colour may be wrong, up to Last at least; the cursors follow later edits.
    struct TPending {
        QTextCursor From;
        QTextCursor Last;
    };

    void ContentsChange(int Position, int Removed, int Added);
    // Colours from Block through Last and then while the state carried on changes,
    // Budget lines at most; what is left waits.
    void ColourFrom(QTextBlock Block, const QTextBlock& Last, int Budget);
    // False when the block's colours stay as they were.
    bool ColourBlock(QTextBlock& Block, int& State);
    void ColourWaiting(int Budget);

    QTextDocument* FDocument;
    // Null when the document is laid out otherwise.
    ColouredTextLayout* FLayout;
    std::vector<TPending> FPending;
    QTimer FTimer;
};
