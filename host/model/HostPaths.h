#pragma once
// File names as the IDE keeps them: absolute, "." and ".." resolved, compared
// exactly (the file system tells letter cases apart).

#include <string>

std::string NormalizeFileName(const std::string& FileName);
// A project's reference to a file: relative to the project's directory
// unless absolute; '\' counts as a separator.
std::string ResolveProjectPath(const std::string& ProjectDir, const std::string& Reference);
// Target relative to the directory FromDir, with '/' separators ("../lib/A.pas").
std::string RelativePath(const std::string& FromDir, const std::string& Target);
// The folder above the one holding the running executable, without trailing '/'.
std::string ExecutableRootDir();
