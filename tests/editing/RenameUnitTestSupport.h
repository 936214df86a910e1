#pragma once
// What the Rename Unit tests share: a Qt application, a scripted user who
// answers the save dialog and the questions, and a project on disk.
#include "host/model/HostIDE.h"
#include "platform/vcl/Application.h"
#include "tests/rtl/TempDir.h"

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

// Answers file-name prompts from FileNames (none or nothing left: cancelled)
// and message boxes from Answers (nothing left: the default button).
class TScriptedUser {
public:
    TScriptedUser();
    ~TScriptedUser();
    TScriptedUser(const TScriptedUser&) = delete;
    TScriptedUser& operator=(const TScriptedUser&) = delete;

    std::deque<std::optional<std::string>> FileNames;
    std::deque<int> Answers;
    int Prompts = 0;
    std::vector<TQuestion> Questions;
};

// Project1.dpr listing Forms and Entries, Unit1 with its form file and its
// compiled unit, and Unit3 and Unit4, which use Unit1 (Unit4 as UNIT1).
void WriteProject(const TTempDir& Dir, const std::string& Entries =
                                           "  Unit1 in 'Unit1.pas' {Form1},\r\n"
                                           "  Unit3 in 'Unit3.pas',\r\n"
                                           "  Unit4 in 'Unit4.pas'");

// The text in the IDE's buffer of the open module of FileName.
std::string BufferText(THostIDE& IDE, const std::string& FileName);
// The message view as "file | message | prefix | line | column" lines.
std::vector<std::string> MessageLines(THostIDE& IDE);
std::string MessageLine(const std::string& FileName, const std::string& Message, int Line, int Column);

// The scan question for Project1 after renaming Unit1 to Unit2.
extern const std::string ScanQuestion;
