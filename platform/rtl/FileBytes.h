#pragma once
// The one way the system reads and replaces whole files. Reading takes a file
// opened without blocking, so that a FIFO or a device put where a file was
// expected cannot hang its reader, and stops at a size limit. Replacing writes
// a new file in the same folder, flushes it to disk and renames it over the
// original, so that the file is always either the old or the new version; but
// only where nothing the file carries is lost by it. A file with other links,
// an owner, an ACL or attributes the new file cannot be given, or in a folder
// that takes no new file, is written in place after a flushed copy of its old
// bytes.
// Each caller words the failures in its own texts.
#include "platform/rtl/Platform.h"

#include <sys/stat.h>
#include <cstdint>
#include <limits>
#include <string>

// A file descriptor closed on every way out.
class PLATFORM_API TFileHandle {
public:
    explicit TFileHandle(int Fd) : FFd(Fd) {}
    ~TFileHandle();
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }
    // Closes now, so that a failure to write back shows; false with errno set then.
    bool Close();

private:
    int FFd;
};

// A file opened for reading, and its status when it opened.
class PLATFORM_API TFileReader {
public:
    explicit TFileReader(const std::string& FileName);
    // errno of the open or of the status, 0 when the file is open.
    int Error() const { return FError; }
    const struct stat& Status() const { return FStatus; }
    bool IsRegular() const { return S_ISREG(FStatus.st_mode); }
    // The rest of the file. False with errno set when it cannot be read, and
    // with EFBIG when it holds more than Limit bytes (a file that grows while
    // it is read is held to the limit all the same).
    bool ReadAll(std::string& Content, std::int64_t Limit = std::numeric_limits<std::int64_t>::max());

private:
    TFileHandle FFile;
    int FError = 0;
    struct stat FStatus {};
};

// The file a name really leads to: the end of its chain of symbolic links,
// which may not exist yet. False with errno ELOOP when the chain does not end.
PLATFORM_API bool FollowLinks(const std::string& FileName, std::string& Target);

// Replaces the file FileName leads to with Content, keeping its mode, owner,
// ACL, extended attributes and links, and never giving it a permission it did
// not have; a new file gets NewFileMode less the umask. Atomic where it is
// replaced by rename; written in place otherwise, where a save killed half way
// leaves the old bytes in a copy. A killed save leaves no temporary file, or
// one that the file's next save removes. An empty string on success, with
// Written, when given, the status of the file written; otherwise why the file
// was left as it was (the reason of ReplaceRefusal among them).
PLATFORM_API std::string ReplaceFile(const std::string& FileName, const std::string& Content, mode_t NewFileMode,
                                     struct stat* Written = nullptr);

// Why ReplaceFile refuses the file FileName leads to, without writing it: one
// that is no regular file (a device, a FIFO), that is read-only by its mode
// (whoever asks, root too), or that the user may not write. Empty when it may
// be replaced, or made.
PLATFORM_API std::string ReplaceRefusal(const std::string& FileName);
