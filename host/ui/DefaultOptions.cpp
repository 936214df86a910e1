#include "host/ui/DefaultOptions.h"

#include "host/model/EnvironmentOptions.h"
#include "host/model/HostIDE.h"
#include "platform/rtl/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString FreePascalSourceRoot() { return "/usr/share/fpcsrc"; }

namespace {
// The newest Free Pascal source tree installed, e.g. /usr/share/fpcsrc/3.2.2; empty when there is none.
QString FreePascalSources() {
    QDir root(FreePascalSourceRoot());
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return versions.isEmpty() ? QString() : root.filePath(versions.last());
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
    if (QString fpc = FreePascalSources(); !fpc.isEmpty())
        dirs << Existing(fpc + "/rtl", {"objpas", "objpas/sysutils", "objpas/classes", "inc", "unix", "linux"});
    return Join(dirs);
}

std::string DefaultBrowsingPath(const std::string& RootDir) {
    QString fpc = FreePascalSources();
    if (fpc.isEmpty()) return "";
    return Join(Existing(fpc + "/packages", {"rtl-objpas/src/inc", "fcl-base/src"}));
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
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    return "";
}
