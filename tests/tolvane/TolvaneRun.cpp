/*
 * Runs a program to its end and gathers what a test can compare: exit code, output lines and
 * folder contents. RunTolvane collects both output streams only after the process has finished.
 * The folder functions are independent of it: CopyFolder can prepare a tree, FolderContents reads
 * one into a map, and WithoutPrefix makes lines that name different folders equal.
 */
#include "tests/tolvane/TolvaneRun.h"

#include "platform/rtl/SysUtils.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The last line counts with or without its newline: "a\n\nb" and "a\n\nb\n" both give "a", "",
// "b". Empty input gives no lines.
std::vector<std::string> Lines(const QByteArray& Bytes) {
    std::vector<std::string> Result;
    std::istringstream In(Bytes.toStdString());
    for (std::string Line; std::getline(In, Line);) Result.push_back(Line);
    return Result;
}

}  // namespace

TToolRun RunTolvane(const std::vector<std::string>& Args, const std::string& WorkingDir,
                    const std::function<void()>& InChild, const std::string& Program) {
    QProcess Process;
    QStringList Arguments;
    for (const std::string& Arg : Args) Arguments << QString::fromStdString(Arg);
    if (!WorkingDir.empty()) Process.setWorkingDirectory(QString::fromStdString(WorkingDir));
    if (InChild) Process.setChildProcessModifier(InChild);
    Process.start(QString::fromStdString(Program.empty() ? std::string(TOLVANE_BIN_DIR) + "/tolvane" : Program),
                  Arguments);
    // Standard input is at its end at once, so a program that reads it does not wait.
    Process.closeWriteChannel();
    TToolRun Run;
    // A failed start or a run over 60 seconds returns the defaults: Code -1 and no lines. A crash
    // also gives -1, but keeps its output.
    if (!Process.waitForFinished(60000)) return Run;
    Run.Code = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Lines(Process.readAllStandardOutput());
    Run.Err = Lines(Process.readAllStandardError());
    return Run;
}

std::map<std::string, std::string> FolderContents(const std::string& Dir) {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Dir)) {
        if (!Entry.is_regular_file()) continue;
        std::ifstream In(Entry.path(), std::ios::binary);
        Files[fs::relative(Entry.path(), Dir).string()] =
            std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return Files;
}

void CopyFolder(const std::string& From, const std::string& To) {
    fs::create_directories(To);
    fs::copy(From, To, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<std::string> WithoutPrefix(std::vector<std::string> Lines, const std::string& Prefix) {
    for (std::string& Line : Lines) Line = StringReplace(Line, Prefix, "", rfReplaceAll);
    return Lines;
}
