#pragma once
// Module resources.
//
// Each module (the IDE, an expert) compiles its resources into itself under a
// resource root of its own and names that root by its HInstance, so "the
// module's own resources" are exactly that module's: a bitmap named VINTREL of
// the module rooted at ":/tolvane" is the Qt resource ":/tolvane/bitmap/VINTREL".

#include "platform/rtl/Platform.h"

#include <string>

using HINSTANCE = const char*;

// This module's resource root. Every module defines its own; the declaration
// is hidden so that modules never see each other's.
__attribute__((visibility("hidden"))) extern const HINSTANCE HInstance;

// Resource kinds, as folders under the root.
constexpr const char* RT_BITMAP = "bitmap";
constexpr const char* RT_STRING = "string";
constexpr const char* RT_LAYOUT = "layout";

// The Qt resource path of a module's resource; resource names ignore ASCII
// letter case and are kept in capitals.
PLATFORM_API std::string ResourcePath(HINSTANCE Instance, const char* Kind, const std::string& Name);
PLATFORM_API bool ResourceExists(HINSTANCE Instance, const char* Kind, const std::string& Name);
