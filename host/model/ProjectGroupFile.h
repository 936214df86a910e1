#pragma once
// The project group file (.bpg), a make file: `PROJECTS = App.exe Pkg.bpl`
// names the targets in order, and a rule `App.exe: App.dpr` gives each
// target's project file, relative to the group's directory. A '\' ending a
// line continues it; lines starting with '#' or '!' and indented command
// lines are passed over. A name with blanks, quotes or the make file's own
// characters is written in double quotes, a quote inside doubled.

#include <string>
#include <vector>

// The project files as written in the rules, in the order of PROJECTS; a
// target without a rule is left out unless it names a project file itself.
std::vector<std::string> ParseProjectGroup(const std::string& Text);
// The file for these project references (relative to the group's directory).
std::string WriteProjectGroup(const std::vector<std::string>& ProjectFiles);
