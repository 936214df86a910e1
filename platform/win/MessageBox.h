#pragma once
// A message box without an owner window, callable from any thread. From a
// thread other than the main one it is shown on the main thread, through the
// queue of synchronized calls, while the calling thread waits for the answer.
// It asks the application's message-box hook like every other box.
#include "platform/rtl/Platform.h"

#include <string>

// Flags and answers as Application.h numbers them (MB_..., ID...).
PLATFORM_API int OwnerlessMessageBox(const std::string& Text, const std::string& Caption, int Flags);
