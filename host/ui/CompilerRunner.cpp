#include "host/ui/CompilerRunner.h"

#include "host/model/CompilerMessages.h"
#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "host/ui/CompileSearch.h"
#include "host/ui/DefaultOptions.h"
#include "platform/vcl/Application.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }
}  // namespace

CompilerRunner::CompilerRunner(THostIDE& Host, QObject* Parent) : QObject(Parent), FHost(Host) {}

CompilerRunner::~CompilerRunner() {
    if (FProcess) {
        // Disconnected before the kill, or the finished signal would call ProcessEnded on an
        // object being destroyed.
        FProcess->disconnect(this);
        FProcess->kill();
        FProcess->waitForFinished(3000);
    }
}

QStringList CompilerRunner::Arguments(const QString& ProjectFile, const QStringList& SearchDirs,
                                      const QString& OutputDir) {
    // Object Pascal mode; errors, warnings and notes with full file names, and
    // neither the banner nor the compiler's progress: every line it prints then
    // is a message or what a tool it ran said, and the message view shows them all.
    QStringList arguments{"-Mobjfpc", "-v0", "-l-", "-vbewn"};
    for (const QString& dir : SearchDirs) arguments << "-Fu" + dir << "-Fi" + dir;
    arguments << "-FU" + OutputDir << "-FE" + OutputDir << QFileInfo(ProjectFile).absoluteFilePath();
    return arguments;
}

QStringList CompilerRunner::SearchDirs(THostIDE& Host, const QString& ProjectFile) {
    InterfacePtr<TProject> project = Host.ActiveProject();
    const std::string unitDir = project && !ProjectFile.isEmpty() ? project->GetOptionValue("UnitDir") : "";
    QStringList dirs;
    for (const std::string& dir :
         CompileSearchDirs(ProjectFile.toStdString(), unitDir, Host.LibraryPath(), Host.RootDir()))
        dirs << Q(dir);
    return dirs;
}

QString CompilerRunner::BuildDir() {
    // Named for the IDE whichever program asks, so that the command line finds the IDE's output.
    return QString::fromStdString(IDEBuildDir());
}

QString CompilerRunner::OutputDir(const QString& ProjectFile) {
    QFileInfo file(ProjectFile);
    // A folder of each project's own: two projects of one name must not share their compiled units.
    QByteArray key = QCryptographicHash::hash(file.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return BuildDir() + '/' + file.completeBaseName() + '-' + QString::fromLatin1(key.left(12));
}

bool CompilerRunner::Compile() {
    if (FProcess) return false;
    InterfacePtr<TProject> project = FHost.ActiveProject();
    if (!project) {
        Application->MessageBox("There is no active project to compile. Open a project or a project group first.",
                                "Compile", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    QString compiler = QStandardPaths::findExecutable("fpc");
    if (compiler.isEmpty()) {
        Application->MessageBox(
            "The Free Pascal compiler (fpc) was not found on the PATH. Install it (on Debian: "
            "apt-get install fpc) to compile projects.",
            "Compile", MB_OK | MB_ICONERROR);
        return false;
    }
    if (!FHost.SaveAll()) return false;

    FProjectFile = Q(project->GetFileName());
    FWorkingDir = BuildDir();
    QString output = OutputDir(FProjectFile);
    QDir().mkpath(output);
    FHost.ClearToolMessages();
    FProcess = new QProcess(this);
    FProcess->setProgram(compiler);
    FProcess->setArguments(Arguments(FProjectFile, SearchDirs(FHost, FProjectFile), output));
    // Not the project's folder: the compiler reads an fpc.cfg from its working
    // folder before the user's and the system's, and one there could name tools
    // of the project's own (-FD, -XP) that the compile would run. The build folder
    // holds only the projects' output folders, each named with its key, so no
    // fpc.cfg can be there; an output folder itself could hold one, the program
    // that a project named fpc.cfg.dpr makes.
    FProcess->setWorkingDirectory(FWorkingDir);
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(FProcess, &QProcess::finished, this, [this](int ExitCode, QProcess::ExitStatus Status) {
        ProcessEnded(ExitCode, Status == QProcess::CrashExit);
    });
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart) ProcessEnded(-1, true);
    });
    FProcess->start();
    emit Started(FProjectFile);
    return true;
}

void CompilerRunner::ProcessEnded(int ExitCode, bool Crashed) {
    if (!FProcess) return;
    QProcess* process = FProcess;
    FProcess = nullptr;
    process->deleteLater();
    // A project closed meanwhile has no messages any more: its compile's would stay on.
    if (!dynamic_cast<TProject*>(FHost.FindOpenModule(FProjectFile.toStdString()).get())) {
        emit Finished(false);
        return;
    }
    int errors = AddCompilerMessages(FHost.MessageView(), process->readAll().toStdString(), FWorkingDir.toStdString(),
                                     FProjectFile.toStdString());
    QString name = QFileInfo(FProjectFile).fileName();
    bool compiled = !Crashed && ExitCode == 0;
    QString summary = compiled  ? QString("%1 compiled").arg(name)
                      : Crashed ? QString("%1 not compiled: the compiler did not run to its end").arg(name)
                                : QString("%1 not compiled: %2 error(s)").arg(name).arg(std::max(errors, 1));
    FHost.MessageView().Add(TToolMessage{FProjectFile.toStdString(), summary.toStdString(), CompilerPrefix, 0, 0,
                                         FProjectFile.toStdString()});
    emit Finished(compiled);
}
