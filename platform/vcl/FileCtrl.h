#pragma once
// Path shortening for display.
#include "platform/rtl/Platform.h"

#include <functional>
#include <string>

class QFont;

// The width of a text in pixels.
using TTextWidth = std::function<int(const std::string& Text)>;

// FileName shortened until it is at most MaxWidth wide: directories after the
// first one give way to "..." one at a time, from the front; then the first
// directory goes, then the ellipsis, leaving the file name. There is no drive
// here, so the first directory is what is kept longest.
PLATFORM_API std::string MinimizeName(const std::string& FileName, const TTextWidth& TextWidth, int MaxWidth);
// Measured in Font.
PLATFORM_API std::string MinimizeName(const std::string& FileName, const QFont& Font, int MaxWidth);
