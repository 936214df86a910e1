/*
 * Lets rename tests run with nobody at the screen. A TScriptedUser takes over the global
 * Application's file-name prompt and message box hooks, answers them from queues filled by the
 * test and records what was asked. WriteProject puts the files to work on into a temporary
 * directory, and BufferText and MessageLines turn the IDE's state afterwards into plain strings to
 * compare.
 */
#include "tests/editing/RenameUnitTestSupport.h"

#include "host/model/Module.h"
#include "ide/uIDEHelpers.h"

#include <gtest/gtest.h>

const std::string ScanQuestion =
    "Unit Unit1 was successfully renamed to Unit2.\r"
    "Would you like to scan Project1 files and correct all Unit1 references to Unit2?";

TScriptedUser::TScriptedUser() {
    // FileName is overwritten only by a real answer. With FileNames holding nullopt and then
    // "Unit2.pas", the first prompt is cancelled and the second returns Unit2.pas; both count in
    // Prompts.
    Application->OnPromptForFileName = [this](std::string& FileName, const std::string&, bool) {
        ++Prompts;
        if (FileNames.empty()) return false;
        std::optional<std::string> Answer = FileNames.front();
        FileNames.pop_front();
        if (Answer) FileName = *Answer;
        return bool(Answer);
    };
    // The question is recorded before an answer is picked, so questions that fall back to the
    // default button are in Questions too.
    Application->OnMessageBox = [this](const std::string& Text, const std::string& Caption, int Flags) {
        Questions.push_back({Text, Caption, Flags, Screen->Cursor()});
        if (Answers.empty()) return DefaultMessageBoxAnswer(Flags);
        const int Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    };
}

TScriptedUser::~TScriptedUser() {
    // The hooks capture this, so they must not outlive the object.
    Application->OnPromptForFileName = nullptr;
    Application->OnMessageBox = nullptr;
}

void WriteProject(const TTempDir& Dir, const std::string& Entries) {
    WriteTextFile(Dir / "Project1.dpr",
                  "program Project1;\r\n\r\nuses\r\n  Forms,\r\n" + Entries + ";\r\n\r\nbegin\r\nend.\r\n");
    WriteTextFile(Dir / "Unit1.pas", "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    WriteTextFile(Dir / "Unit1.dfm", "object Form1: TForm1\r\nend\r\n");
    WriteTextFile(Dir / "Unit1.dcu", "compiled");
    WriteTextFile(
        Dir / "Unit3.pas",
        "unit Unit3;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Unit1;\r\n\r\nimplementation\r\n\r\nend.\r\n");
    // Unit3 names Unit1 in its interface section, Unit4 in its implementation section, so both
    // uses clauses are covered.
    WriteTextFile(Dir / "Unit4.pas",
                  "unit Unit4;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils;\r\n\r\nimplementation\r\n\r\nuses\r\n"
                  "  UNIT1;\r\n\r\nend.\r\n");
}

std::string BufferText(THostIDE& IDE, const std::string& FileName) {
    InterfacePtr<TModule> Module = IDE.FindOpenModule(FileName);
    if (!Module) return "(not open)";
    return ReadEditorText(GetModuleSourceEditor(InterfacePtr<IOTAModule>(Module.get()))->CreateReader());
}

std::string MessageLine(const std::string& FileName, const std::string& Message, int Line, int Column) {
    // Field order and separators must match MessageLines, or the comparison fails on format alone.
    return FileName + " | " + Message + " | Rename Unit | " + std::to_string(Line) + " | " + std::to_string(Column);
}

std::vector<std::string> MessageLines(THostIDE& IDE) {
    std::vector<std::string> Lines;
    for (const TToolMessage& M : IDE.MessageView().Messages())
        Lines.push_back(M.FileName + " | " + M.Message + " | " + M.Prefix + " | " + std::to_string(M.Line) + " | " +
                        std::to_string(M.Column));
    return Lines;
}
