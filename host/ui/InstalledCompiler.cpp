#include "host/ui/InstalledCompiler.h"

#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "host/ui/CompilerRunner.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::string Folder(const QString& Dir) { return (QDir::cleanPath(Dir) + '/').toStdString(); }

}  // namespace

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
