#include "platform/rtl/FileBytes.h"
#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// A new file in Dir beside the one it will replace, named so that no two
// saves, of this process or another, pick the same.
int CreateTemporary(const std::string& Dir, const std::string& Name, mode_t Mode, std::string& Temp) {
    static std::atomic<unsigned> Serial{0};
    for (int Tries = 0; Tries < 100; ++Tries) {
        Temp = IncludeTrailingPathDelimiter(Dir) + "." + Name + "." + IntToStr(int(getpid())) + "-" +
               IntToStr(int(Serial++)) + ".tmp";
        int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Fd >= 0 || errno != EEXIST) return Fd;
    }
    return -1;
}

bool WriteAll(int Fd, const std::string& Content) {
    size_t Done = 0;
    while (Done < Content.size()) {
        ssize_t N = write(Fd, Content.data() + Done, Content.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N == 0) errno = EIO;
        if (N <= 0) return false;
        Done += size_t(N);
    }
    return true;
}

std::string Reason(int Error) { return std::strerror(Error); }

}  // namespace

TFileHandle::~TFileHandle() {
    if (FFd >= 0) close(FFd);
}

bool TFileHandle::Close() {
    int Fd = FFd;
    FFd = -1;
    return close(Fd) == 0;
}

// Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
TFileReader::TFileReader(const std::string& FileName)
    : FFile(open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    if (FFile.Get() < 0 || fstat(FFile.Get(), &FStatus) != 0) FError = errno;
}

bool TFileReader::ReadAll(std::string& Content, std::int64_t Limit) {
    Content.clear();
    if (FStatus.st_size > Limit) {
        errno = EFBIG;
        return false;
    }
    Content.reserve(size_t(FStatus.st_size));
    char Buffer[65536];
    for (;;) {
        ssize_t N = read(FFile.Get(), Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return false;
        if (N == 0) return true;
        if (std::int64_t(Content.size()) + N > Limit) {
            errno = EFBIG;
            return false;
        }
        Content.append(Buffer, size_t(N));
    }
}

bool FollowLinks(const std::string& FileName, std::string& Target) {
    Target = FileName;
    for (int Hops = 0; Hops < 40; ++Hops) {
        char Link[PATH_MAX];
        ssize_t N = readlink(Target.c_str(), Link, sizeof Link);
        if (N < 0) return true;
        std::string Next(Link, size_t(N));
        const std::string Dir = ExtractFileDir(Target);
        Target = Next.starts_with('/') || Dir.empty() ? Next : IncludeTrailingPathDelimiter(Dir) + Next;
    }
    errno = ELOOP;
    return false;
}

std::string ReplaceFile(const std::string& FileName, const std::string& Content, mode_t NewFileMode,
                        struct stat* Written) {
    // Renaming over a link itself would turn it into a file.
    std::string Target;
    if (!FollowLinks(FileName, Target)) return Reason(errno);
    const std::string Dir = ExtractFileDir(Target).empty() ? "." : ExtractFileDir(Target);
    struct stat Old;
    const bool Exists = stat(Target.c_str(), &Old) == 0;
    // A device or a FIFO is never replaced by a file, nor is a file made read-only, though
    // its folder would let it be.
    if (Exists && !S_ISREG(Old.st_mode)) return "It is not a regular file";
    if (Exists && access(Target.c_str(), W_OK) != 0) return Reason(errno);

    std::string Temp;
    TFileHandle Out(CreateTemporary(Dir, ExtractFileName(Target), NewFileMode, Temp));
    if (Out.Get() < 0) return Reason(errno);
    auto Fail = [&](int Error) {
        unlink(Temp.c_str());
        return Reason(Error);
    };
    if (Exists) {
        // Keeping the owner is possible for root only; anyone else's new file is theirs.
        if (fchown(Out.Get(), Old.st_uid, Old.st_gid) != 0 && errno != EPERM) return Fail(errno);
        if (fchmod(Out.Get(), Old.st_mode & 07777) != 0) return Fail(errno);
    }
    if (!WriteAll(Out.Get(), Content) || fsync(Out.Get()) != 0) return Fail(errno);
    struct stat Status;
    if (fstat(Out.Get(), &Status) != 0) return Fail(errno);
    if (!Out.Close()) return Fail(errno);
    if (rename(Temp.c_str(), Target.c_str()) != 0) return Fail(errno);
    // The rename itself reaches the disk with the folder.
    TFileHandle Folder(open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Folder.Get() >= 0) fsync(Folder.Get());
    if (Written) *Written = Status;
    return "";
}
