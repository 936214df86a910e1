#pragma once
// What the Pascal compiler says, as message-view lines. A message is a line
// "File(Line,Column) Kind: text", "File(Line) Kind: text" or "Kind: text",
// of the kinds Fatal, Error, Warning, Note and Hint; the compiler's other
// lines (its banner, the files it compiles) are no messages.

#include "host/model/MessageView.h"

#include <optional>
#include <string>

// The prefix of the compiler's lines in the message view.
inline constexpr const char* CompilerPrefix = "fpc";

// The message of one output line, none for a line that is no message; a
// relative file name is taken from Dir, where the compiler ran.
std::optional<TToolMessage> ParseCompilerLine(const std::string& Line, const std::string& Dir);
// Adds the messages of the compiler's output to the view; answers how many are errors (Error or Fatal).
int AddCompilerMessages(TMessageView& View, const std::string& Output, const std::string& Dir);
