#include "host/model/FileIO.h"

#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

class TFd {
public:
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd() {
        if (FFd >= 0) close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Closes now, so that a failure to write back shows; false with errno set then.
    bool Close() {
        int Fd = FFd;
        FFd = -1;
        return close(Fd) == 0;
    }

private:
    int FFd;
};

TFileState StateOf(const struct stat& St) {
    return {true, std::uint64_t(St.st_dev), std::uint64_t(St.st_ino), std::int64_t(St.st_size),
            std::int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
}

[[noreturn]] void CannotOpen(const std::string& FileName, const std::string& Reason) {
    throw Exception(Format("Cannot open file \"%s\". %s", {FileName, Reason}));
}

[[noreturn]] void CannotSave(const std::string& FileName, const std::string& Reason) {
    throw Exception(Format("Cannot save \"%s\". %s", {FileName, Reason}));
}

[[noreturn]] void CannotSave(const std::string& FileName, int Error) { CannotSave(FileName, std::strerror(Error)); }

// The file a save really replaces: the end of a chain of symbolic links, which
// may not exist yet. Renaming over the link itself would turn it into a file.
std::string SaveTarget(const std::string& FileName) {
    std::string Target = FileName;
    for (int Hops = 0; Hops < 40; ++Hops) {
        char Link[PATH_MAX];
        ssize_t N = readlink(Target.c_str(), Link, sizeof Link);
        if (N < 0) return Target;
        std::string Next(Link, size_t(N));
        const std::string Dir = ExtractFileDir(Target);
        Target = Next.starts_with('/') || Dir.empty() ? Next : IncludeTrailingPathDelimiter(Dir) + Next;
    }
    CannotSave(FileName, ELOOP);
}

// A new file in Dir beside the one it will replace; created with the mode that
// the umask leaves, as any new file of the user's.
int CreateTemporary(const std::string& Dir, const std::string& Name, std::string& Temp) {
    static std::atomic<unsigned> Serial{0};
    for (int Tries = 0; Tries < 100; ++Tries) {
        Temp = IncludeTrailingPathDelimiter(Dir) + "." + Name + "." + IntToStr(int(getpid())) + "-" +
               IntToStr(int(Serial++)) + ".tmp";
        int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

}  // namespace

TFileState FileStateOf(const std::string& FileName) {
    struct stat St;
    if (stat(FileName.c_str(), &St) != 0) return {};
    return StateOf(St);
}

std::string ReadFileBytes(const std::string& FileName, TFileState* State) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    TFd F(open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (F.Get() < 0) CannotOpen(FileName, std::strerror(errno));
    struct stat St;
    if (fstat(F.Get(), &St) != 0) CannotOpen(FileName, std::strerror(errno));
    if (!S_ISREG(St.st_mode)) CannotOpen(FileName, "It is not a regular file");
    const std::string TooLarge = Format("It is larger than %s MB", {IntToStr(int(MaxFileSize >> 20))});
    if (St.st_size > MaxFileSize) CannotOpen(FileName, TooLarge);
    std::string Content;
    Content.reserve(size_t(St.st_size));
    char Buffer[65536];
    for (;;) {
        ssize_t N = read(F.Get(), Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) CannotOpen(FileName, std::strerror(errno));
        if (N == 0) break;
        // A file that grows while it is read is held to the limit all the same.
        if (std::int64_t(Content.size()) + N > MaxFileSize) CannotOpen(FileName, TooLarge);
        Content.append(Buffer, size_t(N));
    }
    if (State) *State = StateOf(St);
    return Content;
}

bool TryReadFileBytes(const std::string& FileName, std::string& Content, TFileState* State) {
    try {
        Content = ReadFileBytes(FileName, State);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TFileState WriteFileBytes(const std::string& FileName, const std::string& Content) {
    const std::string Target = SaveTarget(FileName);
    const std::string Dir = ExtractFileDir(Target).empty() ? "." : ExtractFileDir(Target);
    struct stat Old;
    const bool Exists = stat(Target.c_str(), &Old) == 0;
    // A device or a FIFO is never replaced by a file, nor is a file made read-only, though
    // its folder would let it be.
    if (Exists && !S_ISREG(Old.st_mode)) CannotSave(FileName, "It is not a regular file");
    if (Exists && access(Target.c_str(), W_OK) != 0) CannotSave(FileName, errno);

    std::string Temp;
    TFd Out(CreateTemporary(Dir, ExtractFileName(Target), Temp));
    if (Out.Get() < 0) CannotSave(FileName, errno);
    auto Fail = [&](int Error) {
        unlink(Temp.c_str());
        CannotSave(FileName, Error);
    };
    if (Exists) {
        // Keeping the owner is possible for root only; anyone else's new file is theirs.
        if (fchown(Out.Get(), Old.st_uid, Old.st_gid) != 0 && errno != EPERM) Fail(errno);
        if (fchmod(Out.Get(), Old.st_mode & 07777) != 0) Fail(errno);
    }
    if (!WriteAll(Out.Get(), Content) || fsync(Out.Get()) != 0) Fail(errno);
    struct stat Written;
    if (fstat(Out.Get(), &Written) != 0) Fail(errno);
    if (!Out.Close()) Fail(errno);
    if (rename(Temp.c_str(), Target.c_str()) != 0) Fail(errno);
    // The rename itself reaches the disk with the folder.
    TFd Folder(open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Folder.Get() >= 0) fsync(Folder.Get());
    return StateOf(Written);
}
