#pragma once
// The per-user registry file, read whole and replaced whole under a lock so
// that several processes writing at once lose nothing. A file is parsed once
// per change: the parse is kept and shared while the file stays as it was.
#include "platform/rtl/Platform.h"
#include "platform/rtl/RegistryText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PLATFORM_API TRegistryStore {
public:
    // $TOLVANE_IDE_REGISTRY, else ${XDG_CONFIG_HOME:-~/.config}/tolvane-ide/registry.reg.
    static std::string DefaultFileName();

    explicit TRegistryStore(std::string FileName = DefaultFileName());
    const std::string& FileName() const { return FFileName; }

    // The file as it is now; no file is an empty store. Never writes. A file
    // that cannot be read, is larger than MaxFileSize or does not parse raises
    // ERegistryException.
    std::shared_ptr<const TRegistryData> Load() const;
    // Why Load raises, or nothing.
    std::string WhyUnreadable() const;
    // Whether Update could replace the file: false when the file is read-only
    // or is not a regular file. A missing file counts as writable.
    bool Writable() const;
    // Under an advisory lock on FILE.lock: re-reads the file, lets Change edit
    // it and, when Change answers true, replaces the file atomically. False
    // when the file or its folder cannot be written, whether or not Change
    // changed anything. A file that does not parse raises ERegistryException
    // and is left as it was.
    bool Update(const std::function<bool(TRegistryData&)>& Change);

    // How many times this process has parsed a registry file; for the benchmarks.
    static uint64_t ParseCount();

private:
    std::string FFileName;
};
