#pragma once
// The one way the system reads and replaces whole files. Reading takes a file
// opened without blocking, so that a FIFO or a device put where a file was
// expected cannot hang its reader, and stops at a size limit. Replacing writes
// a temporary file in the same folder, flushes it to disk and renames it over
// the original, so that the file is always either the old or the new version.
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

// Replaces the file FileName leads to with Content atomically, keeping its
// mode (and its owner where the system lets it); a new file gets NewFileMode
// less the umask. An empty string on success, with Written, when given, the
// status of the file written; otherwise why the file was left as it was. A
// target that is read-only or no regular file (a device, a FIFO) is refused.
PLATFORM_API std::string ReplaceFile(const std::string& FileName, const std::string& Content, mode_t NewFileMode,
                                     struct stat* Written = nullptr);
