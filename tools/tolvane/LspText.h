#pragma once
// A document's text as the language server reads it: positions as the client
// counts them (lines, and UTF-16 code units within a line; a file that is no
// UTF-8 is read as Latin-1, a character a byte) beside byte offsets,
// and the Pascal it asks about: the name under the cursor, the uses entry, the
// unit's heading.
#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

class TLspText {
public:
    explicit TLspText(std::string Text);
    const std::string& Text() const { return FText; }
    // The byte offset of a client's position; a position past a line's end is its end.
    int Offset(int Line, int Character) const;
    int Offset(const QJsonObject& Position) const;
    QJsonObject Position(int Offset) const;
    QJsonObject Range(int Start, int End) const;
    // Bytes of this text's encoding as the client's characters.
    QString Decode(const std::string& Bytes) const;

private:
    int Units(int From, int To) const;

    std::string FText;
    std::vector<int> FStarts;
    bool FUtf8;
};

// A name in the code: an identifier, or identifiers joined by dots.
struct TNameAt {
    int Start = 0, End = 0;
    std::string Name;
};

// The dotted name whose identifier holds Offset (or ends there).
std::optional<TNameAt> NameAt(const std::string& Text, int Offset);
// The uses entry at Offset in the file's first two clauses, with the clause it stands in
// (0 the interface's or a program's, 1 the implementation's).
std::optional<TNameAt> UsesEntryAt(const std::string& Text, int Offset, int& Clause);
// The name in the unit's heading (unit X;).
std::optional<TNameAt> UnitHeadingName(const std::string& Text);

// The one edit that turns Old into New: the bytes between their common start and end.
struct TTextEdit {
    int Start = 0, End = 0;  // in Old
    std::string NewText;
};
TTextEdit Difference(const std::string& Old, const std::string& New);
// The edits that turn Old into New, in order: one per changed line where no line came or went
// (a rename's replacements), else the one Difference.
std::vector<TTextEdit> Differences(const std::string& Old, const std::string& New);
// The edits as the protocol gives them, positions in Old.
QJsonArray EditsJson(const TLspText& Old, const std::vector<TTextEdit>& Edits);
