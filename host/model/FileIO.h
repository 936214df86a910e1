#pragma once
// Whole files as bytes.

#include <string>

// False when the file cannot be read.
bool ReadFileBytes(const std::string& FileName, std::string& Content);
// Replaces the file's content; raises Exception "Cannot create file "NAME". REASON" on failure.
void WriteFileBytes(const std::string& FileName, const std::string& Content);
