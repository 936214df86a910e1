#pragma once
// The IDE's start before its window opens: the settings file checked, the
// default options set, the experts loaded. What went wrong is told once the
// window is up, so that the IDE starts whatever state its settings file is in.

#include <string>
#include <vector>

class THostIDE;

struct TStartupNotice {
    std::string Text;
    std::string Caption;
};

// Loads OwnModule, the experts listed in the registry, then Extra, each once.
// A settings file that cannot be read or written is never overwritten: the IDE
// runs on the defaults held in memory and a notice says which file and why.
std::vector<TStartupNotice> PrepareIDE(THostIDE& Host, const std::string& OwnModule,
                                       const std::vector<std::string>& Extra);
// Message boxes over the window, one a notice.
void ShowStartupNotices(const std::vector<TStartupNotice>& Notices);

// Where the registry lists the experts to load: one string value a file.
constexpr const char* ExpertsKey = "\\Software\\Tolvane IDE\\Experts";
