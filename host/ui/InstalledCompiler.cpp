/*
 * Answers where a compile of the active project would look for a unit, by building the compiler
 * arguments with CompilerRunner's own functions and reading the search back out of them. The
 * callback given to the host works this out anew on each call, so the answer follows the active
 * project.
 */
#include "host/ui/InstalledCompiler.h"

#include "host/model/HostIDE.h"
#include "host/model/Project.h"
#include "host/ui/CompilerRunner.h"

#include <QFileInfo>

TCompileSearch CompileSearch(THostIDE& Host, const TFpcTarget& Target) {
    InterfacePtr<TProject> Project = Host.ActiveProject();
    const QString ProjectFile = Project ? QString::fromStdString(Project->GetFileName()) : QString();
    // A project without a file name counts as no project: there is no folder to compile from.
    if (ProjectFile.isEmpty()) return NoProjectCompileSearch(Target, Host.LibraryPath(), Host.RootDir());
    TFpcOptions Options;
    Options.Target = Target;
    for (const QString& Arg : CompilerRunner::Arguments(ProjectFile, CompilerRunner::SearchDirs(Host, ProjectFile),
                                                        CompilerRunner::OutputDir(ProjectFile)))
        Options.Arguments.push_back(Arg.toStdString());
    Options.CurrentDir = CompileFolder(CompilerRunner::BuildDir().toStdString());
    Options.MainDir = CompileFolder(QFileInfo(ProjectFile).absolutePath().toStdString());
    return ReadCompileSearch(Options);
}

void OfferInstalledCompiler(THostIDE& Host) {
    Host.SetUnitSearchPlaces([&Host](TUnitSearchPlaces& Places) {
        // The compiler's target does not change while the IDE runs.
        static const std::optional<TFpcTarget> Target = InstalledFpcTarget();
        // False leaves Places as the caller passed it.
        if (!Target) return false;
        Places = CompileSearch(Host, *Target).Places;
        return true;
    });
}
