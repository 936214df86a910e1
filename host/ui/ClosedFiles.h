#pragma once
// The files closed last, newest first, for File | Reopen; kept in the
// registry from one run of the IDE to the next.

#include <string>
#include <vector>

class ClosedFiles {
public:
    static constexpr const char* RegistryKey = "\\Software\\Tolvane IDE\\Closed Files";
    static constexpr int MaxFiles = 10;

    // Reads the list as the last run left it; an unreadable store gives an empty list.
    void Load();
    const std::vector<std::string>& Files() const { return FFiles; }
    // The file comes first; the oldest goes when the list is full.
    void Add(const std::string& FileName);
    // A file opened again leaves the list.
    void Remove(const std::string& FileName);

private:
    void Save() const;

    std::vector<std::string> FFiles;
};
