#include "host/ui/InstalledCompiler.h"

#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "host/ui/CompilerRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

std::string Ask(const QString& Compiler, const QStringList& Arguments) {
    QProcess Process;
    Process.start(Compiler, Arguments);
    if (!Process.waitForFinished(10000)) {
        Process.kill();
        Process.waitForFinished(1000);
        return "";
    }
    return Process.readAllStandardOutput().toStdString();
}

std::string Folder(const QString& Dir) { return (QDir::cleanPath(Dir) + '/').toStdString(); }

}  // namespace

std::optional<TFpcTarget> InstalledFpcTarget() {
    QString Compiler = QStandardPaths::findExecutable("fpc");
    if (Compiler.isEmpty()) return std::nullopt;
    TFpcTarget Target = ParseFpcTarget(Ask(Compiler, {"-iTP", "-iTO", "-iV"}), Ask(Compiler, {"-PB"}));
    if (Target.Version.empty() || Target.CompilerDir.empty()) return std::nullopt;
    return Target;
}

TCompileSearch CompileSearch(THostIDE& Host, const TFpcTarget& Target) {
    InterfacePtr<TProject> Project = Host.ActiveProject();
    QString ProjectFile = Project ? QString::fromStdString(Project->GetFileName()) : QString();
    TFpcOptions Options;
    Options.Target = Target;
    std::string MainDir;
    if (!ProjectFile.isEmpty()) {
        for (const QString& Arg : CompilerRunner::Arguments(ProjectFile, CompilerRunner::SearchDirs(Host, ProjectFile),
                                                            CompilerRunner::OutputDir(ProjectFile)))
            Options.Arguments.push_back(Arg.toStdString());
        Options.CurrentDir = Folder(CompilerRunner::BuildDir());
        MainDir = Folder(QFileInfo(ProjectFile).absolutePath());
    } else {
        for (const QString& Dir : CompilerRunner::SearchDirs(Host, QString()))
            Options.Arguments.push_back("-Fu" + Dir.toStdString());
        Options.CurrentDir = Folder(QDir::currentPath());
    }
    Options.MainDir = MainDir;
    TCompileSearch Search;
    Search.Config = ReadFpcConfig(Options);
    Search.Places = UnitSearchPlaces(Search.Config, Options.CurrentDir, MainDir);
    return Search;
}

void OfferInstalledCompiler(THostIDE& Host) {
    Host.SetUnitSearchPlaces([&Host](TUnitSearchPlaces& Places) {
        // The compiler's target does not change while the IDE runs.
        static const std::optional<TFpcTarget> Target = InstalledFpcTarget();
        if (!Target) return false;
        Places = CompileSearch(Host, *Target).Places;
        return true;
    });
}
