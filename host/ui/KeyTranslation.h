#pragma once
// The platform's short-cuts (virtual key plus Shift, Ctrl, Alt bits) as the
// toolkit's key sequences.

#include <QKeySequence>

#include <cstdint>

using TShortCut = uint16_t;

// Empty for a key the toolkit has no name for.
QKeySequence KeySequenceOf(TShortCut ShortCut);
