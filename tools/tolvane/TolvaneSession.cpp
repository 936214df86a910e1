/*
 * Runs the host model with nobody at a window: the application's hooks for message boxes, file
 * name prompts, modal dialogs and exceptions lead into the session while it lives. A message box
 * is matched against the command's rules and answered by a flag, on the terminal or with the safe
 * answer; refusals and failures go to the report, which keeps the exit code. Files are checked
 * before a project is opened from them, and changed modules are saved on request. The hooks are
 * global and hold a pointer to the session, so only one session may exist at a time.
 */
#include "tools/tolvane/TolvaneSession.h"

#include "host/ui/InstalledCompiler.h"

#include "host/model/FileIO.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "platform/rtl/FileBytes.h"
#include "platform/rtl/RegistryStore.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// The low four bits of the flags name the set of buttons; the icon is in the next four, which
// Answer masks with 0xF0.
constexpr int ButtonsMask = 0xF;

bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

bool IsUnitName(const std::string& Name) {
    // Start is true while the next character has to begin an identifier. "A.B1" ends with it false
    // and passes; "A..B" fails at the second dot, "1A" at the digit, and "A." and the empty name
    // at the final test.
    bool Start = true;
    for (char C : Name) {
        if (C == '.' && !Start) {
            Start = true;
        } else if (IsLetter(C) || (IsDigit(C) && !Start)) {
            Start = false;
        } else {
            return false;
        }
    }
    return !Start;
}

TSession::TSession(TReport& Report, std::vector<TQuestionRule> Rules)
    : FReport(Report), FRules(std::move(Rules)), FInteractive(isatty(STDIN_FILENO)) {
    OfferInstalledCompiler(FIDE);
    Application->OnMessageBox = [this](const std::string& Text, const std::string& Caption, int Flags) {
        return Answer(Text, Caption, Flags);
    };
    // False counts as a cancelled prompt. The name is kept after use, so a second prompt gets the
    // same one.
    Application->OnPromptForFileName = [this](std::string& FileName, const std::string&, bool) {
        if (FSaveAsName.empty()) return false;
        FileName = FSaveAsName;
        return true;
    };
    // No dialog of a command is ever shown: a search is given its text and OK instead.
    Application->OnShowModal = [](TObject&) { return int(mrCancel); };
    Application->OnException = [this](const std::exception& E) { FReport.Problem("", E.what(), ExitBadInput); };
    // As the IDE does, the command runs on the defaults and says so once; the file is left as it is.
    if (const std::string Why = TRegistryStore().WhyUnreadable(); !Why.empty())
        FReport.Note("", "the settings file cannot be read, the defaults are used: " + Why);
}

TSession::~TSession() {
    // Cleared before the members go: FIDE is destroyed after this body, and a message box raised
    // then would otherwise reach a session half torn down.
    Application->OnMessageBox = nullptr;
    Application->OnPromptForFileName = nullptr;
    Application->OnShowModal = nullptr;
    Application->OnException = nullptr;
}

int TSession::Answer(const std::string& Text, const std::string& Caption, int Flags) {
    const int Buttons = Flags & ButtonsMask;
    for (const TQuestionRule& Rule : FRules) {
        // Caption and buttons must both match, and the first such rule decides. Flags of 0x24
        // (yes/no with a question icon) leave 4, MB_YESNO, after the mask.
        if (Rule.Caption != Caption || Rule.Buttons != Buttons) continue;
        std::string Told = Statement(Text);
        // A flag's answer comes before the terminal, and the hint is added only when neither is
        // there. A flag or a reply that gives the safe answer is still told as a refusal, without
        // the hint.
        int Answer = Rule.Safe;
        if (Rule.Given)
            Answer = *Rule.Given;
        else if (FInteractive)
            Answer = AskOnTerminal(Text, Buttons, Rule.Safe);
        else if (!Rule.Hint.empty())
            Told += " " + Rule.Hint;
        // The answer that changes nothing is a refusal, told as the question put it.
        if (Answer == Rule.Safe) FReport.Problem(FSubject, Told, ExitRefused);
        return Answer;
    }
    // Not a question but a message (a failed scan's, say): told, and answered as nobody would.
    FReport.Problem(FSubject, Statement(Text), (Flags & 0xF0) == MB_ICONERROR ? ExitBadInput : ExitRefused);
    return DefaultMessageBoxAnswer(Flags);
}

int TSession::AskOnTerminal(const std::string& Text, int Buttons, int Safe) {
    std::string Shown = Text;
    for (char& C : Shown)
        if (C == '\r') C = '\n';
    // A "\r\n" has just become two line feeds, and this makes them one again: "A\r\n\r\nB" turns
    // into "A\n\n\n\nB" and then "A\n\nB". A blank line written with bare line feeds is lost.
    Shown = StringReplace(Shown, "\n\n", "\n", rfReplaceAll);
    const bool Cancel = Buttons == MB_YESNOCANCEL;
    for (;;) {
        // Asked on standard error, since standard output carries the results or the JSON object.
        std::fprintf(stderr, "%s %s ", Shown.c_str(), Cancel ? "[y/n/c]" : "[y/n]");
        std::fflush(stderr);
        std::string Reply;
        // The end of the input counts as the safe answer; without this the loop would ask forever.
        // Any other unknown reply, an empty line included, asks again.
        if (!std::getline(std::cin, Reply)) return Safe;
        Reply = LowerCase(Trim(Reply));
        if (Reply == "y" || Reply == "yes") return IDYES;
        if (Reply == "n" || Reply == "no") return IDNO;
        if (Cancel && (Reply == "c" || Reply == "cancel")) return IDCANCEL;
    }
}

bool TSession::CheckInputFile(const std::string& File, bool Writable) {
    struct stat St;
    if (stat(File.c_str(), &St) != 0) {
        FReport.Problem(File, std::string("cannot read: ") + std::strerror(errno), ExitBadInput);
        return false;
    }
    if (S_ISDIR(St.st_mode)) {
        FReport.Problem(File, "is a directory, not a file", ExitBadInput);
        return false;
    }
    std::string Content;
    // The type is tested before the read, because opening a named pipe could block until something
    // writes to it.
    if (!S_ISREG(St.st_mode) || !TryReadFileBytes(File, Content)) {
        FReport.Problem(File, "cannot read the file", ExitBadInput);
        return false;
    }
    // Pascal source never holds a NUL; a file that does is not one to edit.
    if (Content.find('\0') != std::string::npos) {
        FReport.Problem(File, "is a binary file, not Pascal source", ExitBadInput);
        return false;
    }
    // The save's own rule, so that a file the save would refuse is not edited first.
    if (const std::string Refusal = Writable ? ReplaceRefusal(File) : ""; !Refusal.empty()) {
        FReport.Problem(File, "cannot be written: " + Refusal, ExitBadInput);
        return false;
    }
    return true;
}

bool TSession::OpenProject(const std::string& File) {
    if (!CheckInputFile(File, false)) return false;
    // An opening that leaves no active project counts as a failure too.
    if (!FIDE.OpenProject(File, true) || !FIDE.ActiveProject()) {
        FReport.Problem(File, "cannot be opened as a project or project group", ExitBadInput);
        return false;
    }
    return true;
}

bool TSession::SaveModified() {
    bool Saved = true;
    for (auto& Module : FIDE.Modules()) {
        if (dynamic_cast<TProjectGroup*>(Module.get()) || !Module->IsModified()) continue;
        // Save stands before && so that it runs even after an earlier failure: the remaining
        // modules are still saved, and one failure keeps the result false.
        Saved = Module->Save(false, true) && Saved;
    }
    return Saved;
}
