/*
 * Finds, splits and converts line breaks by walking the text with LineBreakLength, which steps
 * over a CR LF pair as a unit. LineStarts builds a table of offsets that LineOfOffset searches and
 * LineEndOffset reads, so the table must be built again whenever the text changes.
 */
#include "host/model/LineEnds.h"

#include <algorithm>

size_t LineBreakLength(const std::string& Text, size_t I) {
    if (I >= Text.size() || (Text[I] != '\n' && Text[I] != '\r')) return 0;
    return Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n' ? 2 : 1;
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    size_t Start = 0;
    for (size_t I = 0; I < Text.size();) {
        if (size_t Length = LineBreakLength(Text, I)) {
            Lines.push_back(Text.substr(Start, I - Start));
            I += Length;
            Start = I;
        } else {
            ++I;
        }
    }
    // Text left after the last break is a line too: "a\nb" gives a and b, "a\n" gives only a, and
    // an empty text gives no lines.
    if (Start < Text.size()) Lines.push_back(Text.substr(Start));
    return Lines;
}

TLineEndStyle DetectLineEndStyle(const std::string& Text) {
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\n') return TLineEndStyle::LF;
        if (Text[I] == '\r') return LineBreakLength(Text, I) == 2 ? TLineEndStyle::CRLF : TLineEndStyle::CR;
    }
    return TLineEndStyle::LF;
}

const char* LineEndText(TLineEndStyle Style) {
    switch (Style) {
        case TLineEndStyle::CRLF:
            return "\r\n";
        case TLineEndStyle::CR:
            return "\r";
        case TLineEndStyle::LF:
            break;
    }
    return "\n";
}

std::string ConvertLineEnds(const std::string& Text, TLineEndStyle Style) {
    const std::string LineEnd = LineEndText(Style);
    std::string Result;
    // Leaves some room for LF growing into CR LF; with more breaks than that the string simply
    // reallocates.
    Result.reserve(Text.size() + Text.size() / 32);
    for (size_t I = 0; I < Text.size();) {
        if (size_t Length = LineBreakLength(Text, I)) {
            Result += LineEnd;
            I += Length;
        } else {
            Result += Text[I++];
        }
    }
    return Result;
}

std::vector<int> LineStarts(const std::string& Text) {
    std::vector<int> Starts{0};
    for (size_t I = 0; I < Text.size();) {
        if (size_t Length = LineBreakLength(Text, I)) {
            I += Length;
            Starts.push_back(int(I));
        } else {
            ++I;
        }
    }
    return Starts;
}

int LineOfOffset(const std::vector<int>& Starts, int Offset) {
    return int(std::upper_bound(Starts.begin(), Starts.end(), Offset) - Starts.begin()) - 1;
}

int LineEndOffset(const std::string& Text, const std::vector<int>& Starts, int Line) {
    if (Line + 1 >= int(Starts.size())) return int(Text.size());  // the last line has no break
    int End = Starts[Line + 1] - 1;
    if (Text[End] == '\n' && End > Starts[Line] && Text[End - 1] == '\r') --End;
    return End;
}
