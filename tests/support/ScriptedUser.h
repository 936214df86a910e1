#pragma once
// A person replaced by a script: answers file-name prompts and message boxes from its queues (a prompt
// without an answer is cancelled; a message box without one answers its default button) and records what
// was asked and every exception shown.
#include "platform/vcl/Application.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct TQuestion {
    std::string Text;
    std::string Caption;
    int Flags = 0;
    TCursor Cursor = crDefault;  // the screen's cursor while it was asked
};

class TScriptedUser {
public:
    TScriptedUser();
    ~TScriptedUser();
    TScriptedUser(const TScriptedUser&) = delete;
    TScriptedUser& operator=(const TScriptedUser&) = delete;

    std::deque<std::optional<std::string>> FileNames;  // none: the user cancels
    std::deque<int> Answers;
    std::vector<std::string> Prompts;      // the prompts' titles
    std::vector<std::string> PromptNames;  // the file name each prompt opened on
    std::vector<TQuestion> Questions;
    std::vector<std::string> Exceptions;  // messages of the exceptions shown
};
