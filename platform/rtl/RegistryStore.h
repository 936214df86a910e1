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
    // Why Update could not replace the file ("the file is read-only", "not a
    // regular file", ...), or nothing. A missing file counts as writable.
    std::string WhyNotWritable() const;
    // Under an advisory lock on FILE.lock: re-reads the file, lets Change edit
    // it and, when Change answers true, replaces the file atomically. Answers
    // nothing when done, else why the file or its folder cannot be written
    // ("No space left on device"), whether or not Change changed anything; the
    // file is then left as it was, as it is when it does not parse, which
    // raises ERegistryException.
    std::string Update(const std::function<bool(TRegistryData&)>& Change);

    // How many times this process has parsed a registry file; for the benchmarks.
    static uint64_t ParseCount();

private:
    std::string FFileName;
};
