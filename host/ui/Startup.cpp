/*
 * Prepares the host before its window is shown and collects whatever goes wrong as notices instead
 * of stopping. PrepareIDE checks the settings file, fills in default options and loads the
 * experts; ShowStartupNotices later puts the collected notices in message boxes.
 */
#include "host/ui/Startup.h"

#include "host/ui/InstalledCompiler.h"

#include "host/model/HostIDE.h"
#include "host/model/HostPaths.h"
#include "host/ui/DefaultOptions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Application.h"

#include <algorithm>

namespace {
constexpr const char* SettingsCaption = "Settings file";
constexpr const char* KeptAsItIs =
    "\n\nThe IDE runs on its default settings, held in memory, and leaves the file as it is.";

// The value's data is the file; its name serves only to look it up. A missing key gives an empty
// list without a notice. If a registry call throws, the files read so far are still returned.
std::vector<std::string> RegisteredExperts(std::vector<TStartupNotice>& Notices) {
    std::vector<std::string> files;
    try {
        TRegistry registry(KEY_READ);
        if (!registry.OpenKeyReadOnly(ExpertsKey)) return files;
        TStringList names;
        registry.GetValueNames(names);
        for (int i = 0; i < names.Count(); ++i)
            if (registry.GetDataType(names[i]) == rdString) files.push_back(registry.ReadString(names[i]));
    } catch (const ERegistryException& E) {
        Notices.push_back({E.Message(), "Experts"});
    }
    return files;
}
}  // namespace

std::vector<TStartupNotice> PrepareIDE(THostIDE& Host, const std::string& OwnModule,
                                       const std::vector<std::string>& Extra) {
    std::vector<TStartupNotice> notices;
    OfferInstalledCompiler(Host);
    const std::string unreadable = TRegistryStore().WhyUnreadable();
    // The defaults are held in memory either way; a file that cannot be read is not written.
    const std::string unwritten = SetMissingEnvironmentOptions(Host);
    // An unreadable file takes precedence, so at most one settings notice is given.
    if (!unreadable.empty()) {
        notices.push_back({"The settings file cannot be read:\n" + unreadable + KeptAsItIs, SettingsCaption});
    } else if (!unwritten.empty()) {
        notices.push_back({"The settings file " + TRegistryStore().FileName() +
                               " cannot take the default library and browsing paths: " + unwritten + "." + KeptAsItIs,
                           SettingsCaption});
    }

    std::vector<std::string> experts{OwnModule};
    // With unreadable settings the registered experts are skipped, while OwnModule and Extra are
    // still loaded.
    if (unreadable.empty())
        for (const std::string& file : RegisteredExperts(notices)) experts.push_back(file);
    experts.insert(experts.end(), Extra.begin(), Extra.end());
    std::vector<std::string> loaded;
    for (const std::string& file : experts) {
        std::string name = NormalizeFileName(file);
        if (std::find(loaded.begin(), loaded.end(), name) != loaded.end()) continue;
        // Recorded before loading, so an expert that fails and is listed twice is tried and
        // reported once. Names are compared normalized.
        loaded.push_back(name);
        // The error text is taken from the last entry of Experts(), so this relies on LoadExpert
        // adding an entry for a failed expert too.
        if (!Host.LoadExpert(name))
            notices.push_back(
                {Host.Experts().back().Error + "\n\nThe IDE runs without this expert.", "Expert not loaded"});
    }
    return notices;
}

void ShowStartupNotices(const std::vector<TStartupNotice>& Notices) {
    for (const TStartupNotice& notice : Notices)
        Application->MessageBox(notice.Text, notice.Caption, MB_OK | MB_ICONWARNING);
}
