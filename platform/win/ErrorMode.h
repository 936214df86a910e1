#pragma once
// The process's error mode: which failures the system reports with a box of
// its own rather than to the caller. Here it is a process-wide value with
// nothing behind it, kept so that code that sets and restores it runs as written.
#include "platform/rtl/Platform.h"

using UINT = unsigned int;

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;

// Sets the mode and answers the one set before.
PLATFORM_API UINT SetErrorMode(UINT Mode);
PLATFORM_API UINT GetErrorMode();

// Sets the mode for its lifetime and restores the previous one.
class TErrorModeScope {
public:
    explicit TErrorModeScope(UINT Mode) : FPrevious(SetErrorMode(Mode)) {}
    ~TErrorModeScope() { SetErrorMode(FPrevious); }
    TErrorModeScope(const TErrorModeScope&) = delete;
    TErrorModeScope& operator=(const TErrorModeScope&) = delete;

private:
    UINT FPrevious;
};
