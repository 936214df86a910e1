#pragma once
// What a test reads back from the host IDE: a module's buffer and the message view.
#include "host/model/HostIDE.h"

#include <string>
#include <vector>

// The text in the IDE's buffer of the open module of FileName.
std::string BufferText(THostIDE& IDE, const std::string& FileName);
// The message view as "file | message | prefix | line | column" lines.
std::vector<std::string> MessageLines(THostIDE& IDE);
