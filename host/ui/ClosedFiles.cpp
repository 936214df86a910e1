/*
 * Keeps a short list of file names in memory and mirrors it to one registry value. Load replaces
 * the list, and Add and Remove write it back at once, so there is no separate call to save.
 */
#include "host/ui/ClosedFiles.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"

#include <algorithm>

namespace {
constexpr const char* ValueName = "Files";
}  // namespace

void ClosedFiles::Load() {
    FFiles.clear();
    try {
        TRegistry registry(KEY_READ);
        if (!registry.OpenKeyReadOnly(RegistryKey) || !registry.ValueExists(ValueName)) return;
        TStringList list;
        // Comma text quotes names with blanks or commas, so such paths come back whole.
        list.SetCommaText(registry.ReadString(ValueName));
        for (int i = 0; i < list.Count() && int(FFiles.size()) < MaxFiles; ++i)
            if (!list[i].empty()) FFiles.push_back(list[i]);
    } catch (const ERegistryException&) {
        // The list is a convenience; without it Reopen starts empty.
    }
}

void ClosedFiles::Add(const std::string& FileName) {
    // Erased first, so a file already listed moves to the front instead of standing there twice.
    std::erase(FFiles, FileName);
    FFiles.insert(FFiles.begin(), FileName);
    if (int(FFiles.size()) > MaxFiles) FFiles.resize(MaxFiles);
    Save();
}

void ClosedFiles::Remove(const std::string& FileName) {
    // A name that was not listed costs no registry write.
    if (std::erase(FFiles, FileName) > 0) Save();
}

void ClosedFiles::Save() const {
    try {
        TStringList list;
        for (const std::string& file : FFiles) list.Add(file);
        TRegistry registry(KEY_ALL_ACCESS);
        if (registry.OpenKey(RegistryKey, true)) registry.WriteString(ValueName, list.CommaText());
    } catch (const ERegistryException&) {
        // Not kept for the next run; this run's list stays as it is.
    }
}
