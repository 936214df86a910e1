// The commands that run the IDE without its window, which the commands' code
// loads for every command but find-unit over the folders the flags give: the
// toolkit, the expert's code and the host model.
#include "tools/tolvane/LspServer.h"
#include "tools/tolvane/TolvaneCommands.h"
#include "tools/tolvane/TolvaneEdit.h"
#include "tools/tolvane/TolvaneSearch.h"
#include "tools/tolvane/TolvaneSession.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

struct TRunner {
    const char* Name;
    std::vector<TQuestionRule> (*Questions)(const TArgs&);
    int (*Run)(TSession&, const TArgs&);
};

std::vector<TQuestionRule> NoQuestions(const TArgs&) { return {}; }

const TRunner Runners[] = {
    {"find-unit", NoQuestions, RunFindUnit},       {"find-declaration", NoQuestions, RunFindDeclaration},
    {"add-unit", AddUnitQuestions, RunAddUnit},    {"rename-unit", RenameUnitQuestions, RunRenameUnit},
    {"find-project", NoQuestions, RunFindProject}, {"lsp", NoQuestions, RunLsp},
};

// A command line tool opens no window and has nothing to say of the toolkit.
void QuietQt(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type == QtFatalMsg) {
        std::fprintf(stderr, "tolvane: %s\n", Message.toLocal8Bit().constData());
        std::abort();
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int TolvaneRunIDECommand(const TCommand& Command,
                                                                           const std::vector<std::string>& Args,
                                                                           bool Json, char* Argv0) {
    const TRunner* Runner = nullptr;
    for (const TRunner& R : Runners)
        if (std::strcmp(R.Name, Command.Name) == 0) Runner = &R;
    TReport Report(Command.Name, Json);
    if (!Runner) {
        Report.Problem("", std::string("the commands' code has no command '") + Command.Name + "'", ExitBadInput);
        Report.Finish();
        return Report.ExitCode();
    }

    // The dialogs are never shown, and no answer depends on a font: the minimal platform reads none,
    // where the offscreen one parses the font configuration, two thirds of a start's instructions.
    qputenv("QT_QPA_PLATFORM", "minimal");
    qInstallMessageHandler(QuietQt);
    int QtArgc = 1;
    char* QtArgv[] = {Argv0, nullptr};
    QApplication App(QtArgc, QtArgv);

    int Code;
    try {
        TArgs Parsed(Args, Command.Flags);
        TSession Session(Report, Runner->Questions(Parsed));
        Code = Runner->Run(Session, Parsed);
    } catch (const EUsage& E) {
        Report.Problem("", E.what(), ExitBadInput);
        if (!Json) std::fprintf(stderr, "usage: %s\n", Command.Usage);
        Code = Report.ExitCode();
    } catch (const std::exception& E) {
        Report.Problem("", E.what(), ExitBadInput);
        Code = Report.ExitCode();
    }
    Report.Finish();
    return Code;
}
