#pragma once
// The tolvane program run as a user runs it, standard input not a terminal, and
// what a test compares: its lines, and whole folders byte for byte.
#include <functional>
#include <map>
#include <string>
#include <vector>

struct TToolRun {
    int Code = -1;
    std::vector<std::string> Out;  // standard output, line by line
    std::vector<std::string> Err;
};

// InChild runs in the child process before the program starts: to set a limit of its own, say.
// Program replaces the built one (a copy of it elsewhere).
TToolRun RunTolvane(const std::vector<std::string>& Args, const std::string& WorkingDir = "",
                    const std::function<void()>& InChild = nullptr, const std::string& Program = "");

// Every file under Dir, by its path relative to Dir, with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& Dir);
// Copies the folder From, with everything in it, to To.
void CopyFolder(const std::string& From, const std::string& To);
// Lines with every occurrence of Prefix removed, so that two folders' lines compare.
std::vector<std::string> WithoutPrefix(std::vector<std::string> Lines, const std::string& Prefix);
