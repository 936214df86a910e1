#pragma once
// The platform's short-cuts (virtual key plus Shift, Ctrl, Alt bits) as the
// toolkit's key sequences, and which pressed keys are commands rather than text.

#include <QKeySequence>

#include <cstdint>

class QKeyEvent;

using TShortCut = uint16_t;

// Empty for a key the toolkit has no name for.
QKeySequence KeySequenceOf(TShortCut ShortCut);

// An Alt chord that carries text: a command, which no editor may type when no
// menu took it. AltGr is not Alt: its compositions come with Ctrl as well
// (AltGr as Ctrl+Alt) or as the group switch, and they are text.
bool IsAltCommand(const QKeyEvent& Event);
