/*
 * Hooks the global Application's callbacks while the object lives, recording each call before a
 * scripted answer is taken. The lambdas hold this, so the destructor must clear them.
 */
#include "tests/support/ScriptedUser.h"

TScriptedUser::TScriptedUser() {
    Application->OnPromptForFileName = [this](std::string& FileName, const std::string& Title, bool) {
        Prompts.push_back(Title);
        PromptNames.push_back(FileName);
        // An empty queue and a queued nullopt both cancel, and FileName then keeps the name the
        // prompt opened on.
        if (FileNames.empty()) return false;
        const std::optional<std::string> Answer = FileNames.front();
        FileNames.pop_front();
        if (Answer) FileName = *Answer;
        return bool(Answer);
    };
    Application->OnMessageBox = [this](const std::string& Text, const std::string& Caption, int Flags) {
        Questions.push_back({Text, Caption, Flags, Screen->Cursor()});
        if (Answers.empty()) return DefaultMessageBoxAnswer(Flags);
        const int Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    };
    Application->OnException = [this](const std::exception& E) { Exceptions.push_back(E.what()); };
}

TScriptedUser::~TScriptedUser() {
    Application->OnPromptForFileName = nullptr;
    Application->OnMessageBox = nullptr;
    Application->OnException = nullptr;
}
