#pragma once
// What the host model's tests share: a temporary folder as the disk, and a
// scripted user who answers the IDE's questions.

#include <deque>
#include <optional>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Dir() const { return FDir; }
    std::string Path(const std::string& Name) const { return FDir + "/" + Name; }
    // Creates the folders on the way; the content is written byte for byte.
    std::string Write(const std::string& Name, const std::string& Content) const;
    std::string Read(const std::string& Name) const;
    bool Exists(const std::string& Name) const;

private:
    std::string FDir;
};

// A registry file of the test's own while it lives: the test cases of one
// executable share one otherwise, and CTest runs them side by side.
class TPrivateRegistry {
public:
    TPrivateRegistry();
    ~TPrivateRegistry();

private:
    TTempDir FDir;
    std::optional<std::string> FPrevious;
};

// Answers file-name prompts and message boxes from its queues (a prompt
// without an answer is cancelled; a message box without one answers its
// default button) and records what was asked and every exception shown.
class TScriptedUser {
public:
    TScriptedUser();
    ~TScriptedUser();

    std::deque<std::optional<std::string>> FileNames;  // none: the user cancels
    std::deque<int> Answers;
    std::vector<std::string> Prompts;     // the prompts' titles
    std::vector<std::string> Questions;   // the message boxes' texts
    std::vector<std::string> Exceptions;  // messages of the exceptions shown
};
