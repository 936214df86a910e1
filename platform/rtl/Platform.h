#pragma once
// Everything that crosses the boundary between libplatform.so, the IDE and an
// expert module (interfaces, exception classes, the shared singletons) is
// declared with default visibility: experts are built with hidden visibility.
#define PLATFORM_API __attribute__((visibility("default")))
