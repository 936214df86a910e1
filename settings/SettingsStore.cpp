// Each access opens the settings key with a TRegistry of its own and lets it
// go at once, so concurrent readers and writers share nothing.
#include "settings/SettingsStore.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/RegistryStore.h"

static constexpr uint32_t ReadAccess = KEY_READ;
static constexpr uint32_t WriteAccess = KEY_READ | KEY_WRITE;

// A settings file that cannot be read or parsed opens no key, as a file without it: reads
// fall back to their defaults, and the IDE said at its start which file and why.
static bool OpenSettingsKey(TRegistry& Reg, bool CanCreate) {
    try {
        return Reg.OpenKey(SettingsKey, CanCreate);
    } catch (const ERegistryException&) {
        return false;
    }
}

std::string ReadFindExtensions() {
    TRegistry Reg(ReadAccess);
    std::string Text;
    if (OpenSettingsKey(Reg, false)) Text = Reg.ReadString(FindExtensionsValue);
    return Text.empty() ? DefaultFindExtensions : Text;
}

void WriteFindExtensions(const std::string& Text) {
    TRegistry Reg(WriteAccess);
    // Storing an empty text amounts to a reset, since the next ReadFindExtensions then answers the
    // default.
    if (Reg.OpenKey(SettingsKey, true)) Reg.WriteString(FindExtensionsValue, Text);
}

bool LoadProjectSearchPath(std::string& Text) {
    TRegistry Reg(ReadAccess);
    if (!OpenSettingsKey(Reg, false)) return false;
    Text = Reg.ReadString(ProjectSearchPathValue);
    return true;
}

void SaveProjectSearchPath(const std::string& Text) {
    TRegistry Reg(WriteAccess);
    Reg.OpenKey(SettingsKey, true);  // not tested: the write below reports the failure
    Reg.WriteString(ProjectSearchPathValue, Text);
}

// The class name keeps the dialogs apart under the one key: TFrmConfigure gives
// TFrmConfigure-Width and TFrmConfigure-Height.
std::string WidthValueName(const std::string& ClassName) { return ClassName + "-Width"; }
std::string HeightValueName(const std::string& ClassName) { return ClassName + "-Height"; }

void LoadDialogSize(const std::string& ClassName, const std::function<void(int Width)>& ApplyWidth,
                    const std::function<void(int Height)>& ApplyHeight) {
    TRegistry Reg(ReadAccess);
    if (!OpenSettingsKey(Reg, false)) return;
    if (Reg.ValueExists(WidthValueName(ClassName))) ApplyWidth(Reg.ReadInteger(WidthValueName(ClassName)));
    if (Reg.ValueExists(HeightValueName(ClassName))) ApplyHeight(Reg.ReadInteger(HeightValueName(ClassName)));
}

// A size is no setting anybody asked to keep: a file that cannot be parsed, never
// overwritten, loses it without a word more than the one at the IDE's start.
void SaveDialogSize(const std::string& ClassName, int Width, int Height) {
    TRegistry Reg(WriteAccess);
    if (!OpenSettingsKey(Reg, true)) return;
    Reg.WriteInteger(WidthValueName(ClassName), Width);
    Reg.WriteInteger(HeightValueName(ClassName), Height);
}

std::string FirstStartFindExtensions() {
    // The system's own default with the platform's unit sources added; the value the expert
    // falls back to when nothing is stored stays the system's.
    std::string Extensions = DefaultFindExtensions;
    return Extensions.insert(Extensions.find(',') == std::string::npos ? Extensions.size() : Extensions.find(','),
                             ",.pp");
}

std::optional<std::string> MissingFindExtensions() {
    if (!TRegistryStore().WhyUnreadable().empty()) return std::nullopt;
    TRegistry Registry(KEY_READ);
    try {
        if (Registry.OpenKeyReadOnly(SettingsKey) && Registry.ValueExists(FindExtensionsValue)) return std::nullopt;
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
    return FirstStartFindExtensions();
}
