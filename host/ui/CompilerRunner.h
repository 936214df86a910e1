#pragma once
// Project | Compile: the Free Pascal compiler (fpc, found on the PATH) on the
// active project, in the background. Its search paths are the project's folder,
// its unit directories and the library path; what it makes goes to a build folder
// of the IDE's own, so the sources' folders stay as they were. It runs in that
// build folder, so it reads only the configuration of the user and the system
// (~/.fpc.cfg, $PPC_CONFIG_PATH, /etc/fpc.cfg), never one in the project's
// folders, nor any program such a file names. Its errors,
// warnings and notes go to the message view, each with its file, line
// and column, and a last line says how it ended.

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class THostIDE;

class CompilerRunner : public QObject {
    Q_OBJECT
public:
    explicit CompilerRunner(THostIDE& Host, QObject* Parent = nullptr);
    ~CompilerRunner() override;

    // Saves the modified files (the compiler reads the disk) and starts; says
    // why and answers false when there is no project, no compiler or a compile runs.
    bool Compile();
    bool Running() const { return FProcess != nullptr; }
    // The compiler's arguments for the project with these search folders.
    static QStringList Arguments(const QString& ProjectFile, const QStringList& SearchDirs, const QString& OutputDir);
    // The folders passed as -Fu: the project's folder, its unit directories, then the library
    // path's folders, each once, absolute ("" for no project: the library path's alone).
    static QStringList SearchDirs(THostIDE& Host, const QString& ProjectFile);
    // The folder the compiler runs in, and the project's output folder in it.
    static QString BuildDir();
    static QString OutputDir(const QString& ProjectFile);

signals:
    void Started(const QString& ProjectFile);
    void Finished(bool Compiled);

private:
    void ProcessEnded(int ExitCode, bool Crashed);

    THostIDE& FHost;
    QProcess* FProcess = nullptr;
    QString FProjectFile;
    QString FWorkingDir;
};
