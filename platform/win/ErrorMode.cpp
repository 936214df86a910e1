/*
 * Swaps the mode atomically, so each caller gets the value it replaced.
 */
#include "platform/win/ErrorMode.h"

#include <atomic>

static std::atomic<UINT> ErrorMode{0};

UINT SetErrorMode(UINT Mode) { return ErrorMode.exchange(Mode); }
UINT GetErrorMode() { return ErrorMode.load(); }
