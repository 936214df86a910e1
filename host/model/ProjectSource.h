#pragma once
// The modules a project file lists: the entries of a program's or library's
// uses clause, or of a package's contains clause, `Name in 'dir\File.pas'`
// optionally followed by a `{FormName}` comment; an entry may also be a bare name.

#include "host/model/PascalScanner.h"

#include <string>
#include <vector>

struct TProjectEntry {
    TScannedName Name;
    bool HasPath = false;
    std::string Path;  // as written between the quotes
    int PathPos = 0;   // the quoted string, quotes included
    int PathLen = 0;
};

// The entries up to the clause's semicolon; an entry that is none of these
// forms is left out, and the reading goes on after its comma.
std::vector<TProjectEntry> ParseProjectEntries(const std::string& Text);
