#include "host/ui/DefaultOptions.h"

#include "host/model/EnvironmentOptions.h"
#include "host/model/HostIDE.h"
#include "host/ui/CompilerRunner.h"
#include "host/ui/InstalledCompiler.h"
#include "platform/rtl/Registry.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString FreePascalSourceRoot() { return "/usr/share/fpcsrc"; }

namespace {
// The installed compiler and the unit path its configuration gives a compile of no project's,
// asked once: the defaults do not change while the IDE runs.
struct TCompilerDefaults {
    std::optional<TFpcTarget> Target;
    TFpcConfig Config;
};

const TCompilerDefaults& CompilerDefaults() {
    static const TCompilerDefaults Defaults = [] {
        TCompilerDefaults D;
        D.Target = InstalledFpcTarget();
        if (D.Target) {
            TFpcOptions Options;
            Options.Target = *D.Target;
            Options.CurrentDir = (CompilerRunner::BuildDir() + '/').toStdString();
            D.Config = ReadFpcConfig(Options);
        }
        return D;
    }();
    return Defaults;
}

// The Free Pascal source tree of the installed compiler's version, else the newest installed,
// e.g. /usr/share/fpcsrc/3.2.2; empty when there is none.
QString FreePascalSources() {
    QDir root(FreePascalSourceRoot());
    if (const auto& Target = CompilerDefaults().Target; Target && root.exists(QString::fromStdString(Target->Version)))
        return root.filePath(QString::fromStdString(Target->Version));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return versions.isEmpty() ? QString() : root.filePath(versions.last());
}

// The compiled units' folders of the compiler's unit path (those under its units folder).
QStringList CompiledUnitDirs() {
    QStringList dirs;
    const TCompilerDefaults& D = CompilerDefaults();
    if (!D.Target) return dirs;
    for (const std::string& Dir : D.Config.UnitPath)
        if (Dir != D.Target->CompilerDir) dirs << QDir::cleanPath(QString::fromStdString(Dir));
    return dirs;
}

QStringList Existing(const QString& Base, const QStringList& Relative);

// The sources of the units in a folder of the compiler's units, in the installed fpc-source tree:
// units/TARGET/rtl is the runtime library's, units/TARGET/PACKAGE the package's.
QStringList SourceDirs(const QString& UnitDir, const QString& Sources) {
    const TCompilerDefaults& D = CompilerDefaults();
    const QString units = QDir::cleanPath(QString::fromStdString(D.Target->CompilerDir + "units/" + D.Target->Full()));
    if (Sources.isEmpty() || !UnitDir.startsWith(units + '/')) return {};
    const QString package = UnitDir.mid(units.size() + 1).section('/', 0, 0);
    const QString os = QString::fromStdString(D.Target->Os), cpu = QString::fromStdString(D.Target->Cpu);
    if (package == "rtl")
        return Existing(Sources + "/rtl", {"objpas", "objpas/sysutils", "objpas/classes", "inc", "unix", os, cpu});
    return Existing(Sources + "/packages/" + package, {"src", "src/inc", "src/unix", "src/" + os});
}

QString Written(const QString& Dir, const std::string& RootDir) {
    QString above = QFileInfo(QString::fromStdString(RootDir) + "/..").canonicalFilePath();
    QString dir = QFileInfo(Dir).canonicalFilePath();
    if (!above.isEmpty() && dir.startsWith(above + '/')) return "$(BDS)/.." + dir.mid(above.size());
    return dir;
}

std::string Join(const QStringList& Dirs) { return Dirs.join(';').toStdString(); }

QStringList Existing(const QString& Base, const QStringList& Relative) {
    QStringList dirs;
    for (const QString& each : Relative)
        if (QFileInfo(Base + '/' + each).isDir()) dirs << Base + '/' + each;
    return dirs;
}
}  // namespace

std::string DefaultExpertModule(const std::string& ExeDir) {
    const QString dir = QString::fromStdString(ExeDir);
    const QString beside = dir + "/" TOLVANE_EXPERT_FILE;
    const QString installed = dir + "/../" TOLVANE_PRIVATE_LIBDIR "/" TOLVANE_EXPERT_FILE;
    return QFileInfo(beside).exists() || !QFileInfo(installed).exists() ? beside.toStdString()
                                                                        : QDir::cleanPath(installed).toStdString();
}

QString ExamplesDir(const std::string& RootDir) {
    const QString installed = QString::fromStdString(RootDir) + "/share/doc/tolvane/examples";
    return QFileInfo(installed).isDir() ? QDir::cleanPath(installed) : QString(TOLVANE_EXAMPLES_DIR);
}

std::string DefaultLibraryPath(const std::string& RootDir) {
    QStringList dirs;
    if (QString library = ExamplesDir(RootDir) + "/Library"; QFileInfo(library).isDir())
        dirs << Written(library, RootDir);
    if (QStringList compiled = CompiledUnitDirs(); !compiled.isEmpty())
        dirs << compiled;
    else if (QString fpc = FreePascalSources(); !fpc.isEmpty())
        dirs << Existing(fpc + "/rtl", {"objpas", "objpas/sysutils", "objpas/classes", "inc", "unix", "linux"});
    return Join(dirs);
}

std::string DefaultBrowsingPath(const std::string& RootDir) {
    QString fpc = FreePascalSources();
    if (fpc.isEmpty()) return "";
    QStringList compiled = CompiledUnitDirs();
    if (compiled.isEmpty()) return Join(Existing(fpc + "/packages", {"rtl-objpas/src/inc", "fcl-base/src"}));
    QStringList dirs;
    for (const QString& dir : compiled) dirs << SourceDirs(dir, fpc);
    dirs.removeDuplicates();
    return Join(dirs);
}

std::string DefaultsOrigin(const std::string& RootDir) {
    const TCompilerDefaults& D = CompilerDefaults();
    const QString fpc = FreePascalSources();
    QString library = QFileInfo(ExamplesDir(RootDir) + "/Library").isDir() ? "the demo library, then " : "";
    QString text;
    if (!CompiledUnitDirs().isEmpty()) {
        const QString file =
            D.Config.File.empty() ? QString("no configuration file") : QString::fromStdString(D.Config.File);
        text = "Defaults: the library path is " + library + "the compiled units' folders of the unit path that " +
               file + " gives Free Pascal " + QString::fromStdString(D.Target->Version) + " for " +
               QString::fromStdString(D.Target->Full()) + "; the browsing path is their sources" +
               (fpc.isEmpty() ? QString(", which are not installed (fpc-source)") : " under " + fpc) + ".";
    } else {
        text = "Defaults: the library path is " + library +
               (fpc.isEmpty() ? QString("nothing of Free Pascal's (neither fpc nor fpc-source is installed)")
                              : "the runtime library's sources under " + fpc) +
               (D.Target ? QString("") : QString(", fpc not being on the PATH")) + "; the browsing path is " +
               (fpc.isEmpty() ? QString("empty") : "two of its packages' sources") + ".";
    }
    return text.toStdString();
}

std::vector<std::pair<std::string, std::string>> MissingEnvironmentOptions(THostIDE& Host) {
    TRegistry registry(KEY_READ);
    bool haveKey = false;
    try {
        haveKey = registry.OpenKeyReadOnly(TEnvironmentOptions::RegistryKey);
    } catch (const ERegistryException&) {
        // A settings file that cannot be read holds no value.
    }
    std::vector<std::pair<std::string, std::string>> missing;
    if (!haveKey || !registry.ValueExists("LibraryPath"))
        missing.emplace_back("LibraryPath", DefaultLibraryPath(Host.RootDir()));
    if (!haveKey || !registry.ValueExists("BrowsingPath"))
        missing.emplace_back("BrowsingPath", DefaultBrowsingPath(Host.RootDir()));
    return missing;
}

std::string SetMissingEnvironmentOptions(THostIDE& Host) {
    auto* options = dynamic_cast<TEnvironmentOptions*>(Host.GetEnvironmentOptions().get());
    options->SetDefault("LibraryPath", DefaultLibraryPath(Host.RootDir()));
    options->SetDefault("BrowsingPath", DefaultBrowsingPath(Host.RootDir()));
    // A file that cannot be read is never written; the defaults serve from memory.
    if (const std::string unreadable = TRegistryStore().WhyUnreadable(); !unreadable.empty()) return unreadable;
    try {
        for (const auto& [name, value] : MissingEnvironmentOptions(Host)) options->SetOptionValue(name, value);
        TRegistry registry(KEY_READ | KEY_WRITE);
        if (registry.OpenKey(SettingsKey, true) && !registry.ValueExists(FindExtensionsValue))
            registry.WriteString(FindExtensionsValue, FirstStartFindExtensions());
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    return "";
}
