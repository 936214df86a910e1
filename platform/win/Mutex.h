#pragma once
// Named mutexes: an object that lives exactly as long as the process holding
// it and that anyone can look up by name, here an abstract-namespace Unix
// socket named after the mutex.

#include "platform/rtl/Platform.h"

#include <string>

using THandle = int;

// Creates the mutex, or opens it when it exists already (in this process or
// another); never owned initially. The handle stays valid until the process
// ends; 0 when the name cannot be used.
PLATFORM_API THandle CreateMutex(const std::string& Name);

// Whether a mutex of that name exists in any process.
PLATFORM_API bool MutexExists(const std::string& Name);
// Whether this process has created or opened the mutex.
PLATFORM_API bool MutexHeldByProcess(const std::string& Name);
