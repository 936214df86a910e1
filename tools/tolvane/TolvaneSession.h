#pragma once
// The IDE without its window, for one command: the host model with every user
// answer taken from the command line, or asked on the terminal, or the safe
// one. Questions are told apart by their caption and buttons.
#include "host/model/HostIDE.h"
#include "tools/tolvane/TolvaneReport.h"

#include <optional>
#include <string>
#include <vector>

// How one of the commands' questions is answered. The safe answer, however
// given, is a refusal: the question's statement is told, with the hint when
// nobody could be asked.
struct TQuestionRule {
    std::string Caption;       // the command's name, as the question box is captioned
    int Buttons;               // MB_YESNO, MB_YESNOCANCEL
    std::optional<int> Given;  // the answer a flag gave
    int Safe;                  // the answer that changes nothing, when nobody can be asked
    std::string Hint;          // which flag would go on
};

class TSession {
public:
    TSession(TReport& Report, std::vector<TQuestionRule> Rules);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    THostIDE& IDE() { return FIDE; }
    TReport& Report() { return FReport; }
    // Whether questions without a flag can be asked: standard input is a terminal.
    bool Interactive() const { return FInteractive; }
    // The file the command works on, which a question's refusal names.
    void SetSubject(const std::string& File) { FSubject = File; }
    // The new name a save under another name is given.
    void SetSaveAsName(const std::string& FileName) { FSaveAsName = FileName; }
    // Every module with unsaved changes, project groups aside (a command never
    // changes one of its own accord); false when one failed, which was reported.
    bool SaveModified();

    // Checks that File is a readable text file (and, with Writable, that it can
    // be replaced); reports the problem with exit code 2 and answers false otherwise.
    bool CheckInputFile(const std::string& File, bool Writable);
    // Opens a project (.dpr, .dpk, .lpr, .lpi) or group (.bpg) as the IDE's
    // active one; reports and answers false when it cannot.
    bool OpenProject(const std::string& File);

private:
    int Answer(const std::string& Text, const std::string& Caption, int Flags);
    int AskOnTerminal(const std::string& Text, int Buttons, int Safe);

    TReport& FReport;
    std::vector<TQuestionRule> FRules;
    bool FInteractive;
    std::string FSubject;
    std::string FSaveAsName;
    THostIDE FIDE;
};

// An identifier, or identifiers joined by dots (a unit name).
bool IsUnitName(const std::string& Name);
