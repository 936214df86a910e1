#pragma once
// The folder browser: the toolkit's directory chooser, offering directories
// only. It asks OnBrowseForFolder when set, so a test answers instead of a person.
#include "platform/rtl/Platform.h"

#include <functional>
#include <string>

class QWidget;

// Starts at Directory; true and the confirmed directory in Directory, or false
// and Directory unchanged. Owner may be none.
PLATFORM_API bool BrowseForFolder(const std::string& Title, std::string& Directory, QWidget* Owner);

// Given the title, the start directory (to be replaced by the answer) and the owner window.
PLATFORM_API extern std::function<bool(const std::string& Title, std::string& Directory, QWidget* Owner)>
    OnBrowseForFolder;
