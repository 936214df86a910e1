#pragma once
// Line ends: the edit buffer holds CR LF whatever the file has; a file keeps
// its own style when it is saved. A CR LF pair, a lone CR and a lone LF each
// count as one line break everywhere here.

#include <string>
#include <vector>

enum class TLineEndStyle { LF, CRLF, CR };

// The style of the text's first line break; LF, this system's own, when it has none.
TLineEndStyle DetectLineEndStyle(const std::string& Text);
// Every line break of Text written in Style.
std::string ConvertLineEnds(const std::string& Text, TLineEndStyle Style);
const char* LineEndText(TLineEndStyle Style);
// The length of the line break at Text[I]: 2 for CR LF, 1 for a lone CR or LF, 0 for none.
size_t LineBreakLength(const std::string& Text, size_t I);
// The lines of Text without their breaks; a final break ends the last line instead of starting an empty one.
std::vector<std::string> SplitLines(const std::string& Text);

// Offsets at which the lines of Text begin; the first is 0, and a text ending
// in a line break has an empty last line.
std::vector<int> LineStarts(const std::string& Text);
// The 0-based line holding Offset, given the text's LineStarts.
int LineOfOffset(const std::vector<int>& Starts, int Offset);
// The offset of the end of the 0-based line, before its line break.
int LineEndOffset(const std::string& Text, const std::vector<int>& Starts, int Line);
