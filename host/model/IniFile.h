#pragma once
// Values in an INI file: `[Section]` lines and `Name=Value` lines; sections
// and names compare without regard to letter case.

#include <string>

// Empty when the file, the section or the name is missing.
std::string ReadIniValue(const std::string& FileName, const std::string& Section, const std::string& Name);
// Keeps every other line; creates the file, the section or the value when
// missing. Raises Exception when the file cannot be read or saved.
void WriteIniValue(const std::string& FileName, const std::string& Section, const std::string& Name,
                   const std::string& Value);
