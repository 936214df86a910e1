#pragma once
// The per-user registry file, read whole and replaced whole under a lock so
// that several processes writing at once lose nothing.
#include "platform/rtl/Platform.h"
#include "platform/rtl/RegistryText.h"

#include <functional>
#include <string>

class PLATFORM_API TRegistryStore {
public:
    // $TOLVANE_IDE_REGISTRY, else ${XDG_CONFIG_HOME:-~/.config}/tolvane-ide/registry.reg.
    static std::string DefaultFileName();

    explicit TRegistryStore(std::string FileName = DefaultFileName());
    const std::string& FileName() const { return FFileName; }

    // The file as it is now; no file is an empty store. Never writes.
    TRegistryData Load() const;
    // Under an advisory lock on FILE.lock: re-reads the file, lets Change edit
    // it and, when Change answers true, replaces the file atomically. False
    // when the file or its folder cannot be written. A file that does not
    // parse raises ERegistryException and is left as it was.
    bool Update(const std::function<bool(TRegistryData&)>& Change);

private:
    std::string FFileName;
};
