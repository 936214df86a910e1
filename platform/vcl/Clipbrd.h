#pragma once
// The clipboard: the toolkit's clipboard when a GUI application exists,
// otherwise one held in the process, so headless hosts keep what was copied.
#include "platform/rtl/Platform.h"

#include <string>

class PLATFORM_API TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& Value);

private:
    std::string FText;  // used without a GUI application
};

// The one clipboard of the process; main thread only.
PLATFORM_API TClipboard* Clipboard();
