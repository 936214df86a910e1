/*
 * Settles the values the IDE starts with: where its expert module lies, and the options that apply
 * until others are stored. Defaults go into the live options first and into the registry after, so
 * they hold even when the store fails. An empty answer means success; other text says what went
 * wrong with the store.
 */
#include "host/ui/DefaultOptions.h"

#include "host/model/EnvironmentOptions.h"
#include "host/model/HostIDE.h"
#include "platform/rtl/Registry.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QString FreePascalSourceRoot() { return FreePascalSourceFolder; }

std::string DefaultExpertModule(const std::string& ExeDir) {
    const QString dir = QString::fromStdString(ExeDir);
    const QString beside = dir + "/" TOLVANE_EXPERT_FILE;
    const QString installed = dir + "/../" TOLVANE_PRIVATE_LIBDIR "/" TOLVANE_EXPERT_FILE;
    // The installed copy is taken only when it alone exists. With neither there, the path beside
    // the program is still answered, so the result may name no existing file.
    return QFileInfo(beside).exists() || !QFileInfo(installed).exists() ? beside.toStdString()
                                                                        : QDir::cleanPath(installed).toStdString();
}

QString ExamplesDir(const std::string& RootDir) { return QString::fromStdString(ExamplesFolder(RootDir)); }

std::vector<std::pair<std::string, std::string>> MissingEnvironmentOptions(THostIDE& Host) {
    return MissingEnvironmentDefaults(Host.RootDir());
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
        // The value's presence is tested, not its text, so a stored empty list stays as it is.
        if (registry.OpenKey(SettingsKey, true) && !registry.ValueExists(FindExtensionsValue))
            registry.WriteString(FindExtensionsValue, FirstStartFindExtensions());
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    return "";
}
