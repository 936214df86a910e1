#pragma once
// What the Pascal compiler says, as message-view lines. A message is a line
// "File(Line,Column) Kind: text", "File(Line) Kind: text" or "Kind: text",
// of the kinds Fatal, Error, Warning, Note and Hint; the compiler's other
// lines (its banner, the files it compiles, what the linker says) are no
// messages. A line is read by a plain scan that neither throws nor recurses,
// whatever it holds: a message whose place cannot be a line and column
// (a number too large, zero or signed) is an unplaced message of the whole line.

#include "host/model/MessageView.h"

#include <cstddef>
#include <optional>
#include <string>

// The prefix of the compiler's lines in the message view.
inline constexpr const char* CompilerPrefix = "fpc";
// A longer line is shown cut to this many bytes, and "…".
inline constexpr size_t MaxShownLength = 1000;
// Lines that are no message shown of one output; a last line says how many more there were.
inline constexpr int MaxShownOtherLines = 50;

// The message of one output line, none for a line that is no message; a
// relative file name is taken from Dir, where the compiler ran.
std::optional<TToolMessage> ParseCompilerLine(const std::string& Line, const std::string& Dir);
// Adds the compiler's output to the view as one change, each line of the project's compile:
// each message, and each other line that is not blank unplaced. A file name without a folder,
// which the compiler prints for the module that an error ended, is the file of that name a
// message before named in full, where there is one.
// Answers how many errors a person would count: the placed Error lines, or where there are none
// the placed Fatal ones (as "Can't find unit"). The others repeat them: a Fatal after errors
// ("There were 1 errors compiling module"), "Compilation aborted", the exit line of fpc itself.
int AddCompilerMessages(TMessageView& View, const std::string& Output, const std::string& Dir,
                        const std::string& Project);
