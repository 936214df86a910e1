#include "platform/rtl/FileBytes.h"
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const AclAttribute = "system.posix_acl_access";

std::string Reason(int Error) { return std::strerror(Error); }

// Copies are named PREFIX<pid>-<n>SUFFIX, so that no two saves, of this process or another, pick
// the same, and a copy whose process is gone is known to be stale. The temporary file of a save by
// rename is ".NAME.<pid>-<n>.tmp" beside the file; the copy of the old bytes of a save in place is
// ".NAME.<device>-<inode>.<pid>-<n>.bak", beside the file or in a cache folder.
std::string TemporaryPrefix(const std::string& Name) { return "." + Name + "."; }
std::string BackupPrefix(const std::string& Name, const struct stat& St) {
    return "." + Name + "." + std::to_string(St.st_dev) + "-" + std::to_string(St.st_ino) + ".";
}

std::string CopyName(const std::string& Folder, const std::string& Prefix, const char* Suffix) {
    static std::atomic<unsigned> Serial{0};
    return IncludeTrailingPathDelimiter(Folder) + Prefix + IntToStr(int(getpid())) + "-" + IntToStr(int(Serial++)) +
           Suffix;
}

int CreateCopy(const std::string& Folder, const std::string& Prefix, const char* Suffix, mode_t Mode,
               std::string& Name) {
    for (int Tries = 0; Tries < 100; ++Tries) {
        Name = CopyName(Folder, Prefix, Suffix);
        int Fd = open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
        if (Fd >= 0 || errno != EEXIST) return Fd;
    }
    return -1;
}

bool AllDigits(std::string_view Text) {
    if (Text.empty() || Text.size() > 9) return false;
    for (char C : Text)
        if (C < '0' || C > '9') return false;
    return true;
}

// The copies in Folder that a killed save left: those of a process that is gone.
std::vector<std::string> StaleCopies(const std::string& Folder, const std::string& Prefix, std::string_view Suffix) {
    std::vector<std::string> Copies;
    TDirectoryReader Reader;
    if (!Reader.Read(Folder)) return Copies;
    for (size_t I = 0; I < Reader.Count(); ++I) {
        const std::string_view Name = Reader.Name(I);
        if (Name.size() <= Prefix.size() + Suffix.size() || !Name.starts_with(Prefix) || !Name.ends_with(Suffix))
            continue;
        const std::string_view Tag = Name.substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
        const size_t Dash = Tag.find('-');
        if (Dash == std::string_view::npos || !AllDigits(Tag.substr(0, Dash)) || !AllDigits(Tag.substr(Dash + 1)))
            continue;
        const pid_t Pid = pid_t(std::atoi(std::string(Tag.substr(0, Dash)).c_str()));
        if (Pid <= 0 || Pid == getpid() || kill(Pid, 0) == 0 || errno != ESRCH) continue;
        Copies.push_back(IncludeTrailingPathDelimiter(Folder) + std::string(Name));
    }
    return Copies;
}

void RemoveStaleCopies(const std::string& Folder, const std::string& Prefix, std::string_view Suffix) {
    for (const std::string& Copy : StaleCopies(Folder, Prefix, Suffix)) unlink(Copy.c_str());
}

bool WriteAll(int Fd, const std::string& Content) {
    size_t Done = 0;
    while (Done < Content.size()) {
        ssize_t N = pwrite(Fd, Content.data() + Done, Content.size() - Done, off_t(Done));
        if (N < 0 && errno == EINTR) continue;
        if (N == 0) errno = EIO;
        if (N <= 0) return false;
        Done += size_t(N);
    }
    return true;
}

bool ReadAllAt(int Fd, std::string& Content) {
    Content.clear();
    char Buffer[65536];
    for (;;) {
        ssize_t N = pread(Fd, Buffer, sizeof Buffer, off_t(Content.size()));
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return false;
        if (N == 0) return true;
        Content.append(Buffer, size_t(N));
    }
}

// Writes Content as the whole of the open file and flushes it.
bool WriteWhole(int Fd, const std::string& Content) {
    return WriteAll(Fd, Content) && ftruncate(Fd, off_t(Content.size())) == 0 && fsync(Fd) == 0;
}

void SyncFolder(const std::string& Dir) {
    TFileHandle Folder(open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Folder.Get() >= 0) fsync(Folder.Get());
}

// One of the file's extended attributes; false with errno when it cannot be read.
bool AttributeOf(const std::string& FileName, const char* Name, std::vector<char>& Value) {
    for (;;) {
        ssize_t Size = getxattr(FileName.c_str(), Name, nullptr, 0);
        if (Size < 0) return false;
        Value.resize(size_t(Size));
        Size = getxattr(FileName.c_str(), Name, Value.data(), Value.size());
        if (Size >= 0) {
            Value.resize(size_t(Size));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Gives the new file every extended attribute of the old one, its ACL among them, and no ACL the old
// one lacks (as a folder's default ACL gives). False when any of them cannot be given.
bool CopyAttributes(const std::string& FileName, int Fd) {
    std::vector<char> Names;
    for (;;) {
        ssize_t Size = listxattr(FileName.c_str(), nullptr, 0);
        if (Size < 0) return errno == ENOTSUP;
        Names.resize(size_t(Size));
        Size = listxattr(FileName.c_str(), Names.data(), Names.size());
        if (Size >= 0) {
            Names.resize(size_t(Size));
            break;
        }
        if (errno != ERANGE) return false;
    }
    bool HasAcl = false;
    std::vector<char> Value;
    for (size_t At = 0; At < Names.size(); At += std::strlen(Names.data() + At) + 1) {
        const char* Name = Names.data() + At;
        if (!AttributeOf(FileName, Name, Value) || fsetxattr(Fd, Name, Value.data(), Value.size(), 0) != 0)
            return false;
        HasAcl = HasAcl || std::strcmp(Name, AclAttribute) == 0;
    }
    return HasAcl || fremovexattr(Fd, AclAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Gives an unnamed file (O_TMPFILE) a name of its own in Folder: through /proc, or by its
// descriptor where the process may.
bool NameCopy(int Fd, const std::string& Folder, const std::string& Prefix, const char* Suffix, std::string& Name) {
    const std::string Path = "/proc/self/fd/" + IntToStr(Fd);
    for (int Tries = 0; Tries < 100; ++Tries) {
        Name = CopyName(Folder, Prefix, Suffix);
        if (linkat(AT_FDCWD, Path.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(Fd, "", AT_FDCWD, Name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Older kernels and some file systems have no unnamed files.
bool NoUnnamedFiles(int Error) { return Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL; }

enum class TOutcome { Done, Failed, InPlace, Named };

// A new file written beside the target and renamed over it. It is made unnamed where the file
// system can (Anonymous), so that a save killed before the rename leaves nothing behind, and
// without a permission the old file does not give: 0600 until its attributes are set, then the
// old mode. InPlace when the new file cannot be given the old one's owner or attributes, or the
// folder takes no new file: a rename would lose them. Named when the unnamed file cannot be made.
TOutcome ReplaceByRename(const std::string& Target, const std::string& Dir, const std::string& Content,
                         const struct stat* Old, mode_t NewFileMode, bool Anonymous, struct stat& Written, int& Error) {
    const std::string Name = ExtractFileName(Target);
    const mode_t Mode = Old ? 0600 : NewFileMode;
    std::string Temp;
    TFileHandle Out(Anonymous ? open(Dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, Mode)
                              : CreateCopy(Dir, TemporaryPrefix(Name), ".tmp", Mode, Temp));
    Error = errno;
    if (Out.Get() < 0) {
        if (Old && (Error == EACCES || Error == EPERM)) return TOutcome::InPlace;
        if (Anonymous && NoUnnamedFiles(Error)) return TOutcome::Named;
        return TOutcome::Failed;
    }
    auto Give = [&](TOutcome Outcome) {
        Error = errno;
        if (!Temp.empty()) unlink(Temp.c_str());
        return Outcome;
    };
    if (!WriteAll(Out.Get(), Content)) return Give(TOutcome::Failed);
    if (Old) {
        // Written before the owner and mode are set, since a write clears the set-user-ID bits.
        if (fchown(Out.Get(), Old->st_uid, Old->st_gid) != 0 || !CopyAttributes(Target, Out.Get()))
            return Give(TOutcome::InPlace);
        if (fchmod(Out.Get(), Old->st_mode & 07777) != 0) return Give(TOutcome::Failed);
    }
    if (fsync(Out.Get()) != 0 || fstat(Out.Get(), &Written) != 0) return Give(TOutcome::Failed);
    if (Anonymous && !NameCopy(Out.Get(), Dir, TemporaryPrefix(Name), ".tmp", Temp)) {
        Temp.clear();
        return Give(TOutcome::Named);
    }
    if (!Out.Close()) return Give(TOutcome::Failed);
    if (rename(Temp.c_str(), Target.c_str()) != 0)
        // A folder with the sticky bit lets a file of another owner be written but not replaced.
        return Give(Old && (errno == EPERM || errno == EACCES) ? TOutcome::InPlace : TOutcome::Failed);
    // The rename itself reaches the disk with the folder.
    SyncFolder(Dir);
    return TOutcome::Done;
}

bool MakeFolders(const std::string& Dir) {
    if (Dir.empty() || DirectoryExists(Dir)) return true;
    if (!MakeFolders(ExtractFileDir(ExcludeTrailingPathDelimiter(Dir)))) return false;
    return mkdir(Dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Where the copy of a file written in place may go: beside it, else the user's cache, else the
// temporary folder.
std::vector<std::string> BackupFolders(const std::string& Dir) {
    std::vector<std::string> Folders{Dir};
    if (const char* Cache = std::getenv("XDG_CACHE_HOME"); Cache && *Cache == '/')
        Folders.push_back(IncludeTrailingPathDelimiter(Cache) + "tolvane/saves");
    else if (const char* Home = std::getenv("HOME"); Home && *Home == '/')
        Folders.push_back(IncludeTrailingPathDelimiter(Home) + ".cache/tolvane/saves");
    const char* Tmp = std::getenv("TMPDIR");
    Folders.push_back(Tmp && *Tmp == '/' ? Tmp : "/tmp");
    return Folders;
}

// A flushed copy of Bytes in Folder, named only once it is whole: an unnamed file linked to its
// name, or, where the file system has none, one renamed from ".part". False with errno set.
bool MakeBackup(const std::string& Folder, const std::string& Prefix, const std::string& Bytes, std::string& Name) {
    TFileHandle Copy(open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (Copy.Get() >= 0) {
        if (!WriteWhole(Copy.Get(), Bytes) || !NameCopy(Copy.Get(), Folder, Prefix, ".bak", Name)) return false;
    } else {
        std::string Part;
        if (!NoUnnamedFiles(errno)) return false;
        TFileHandle Named(CreateCopy(Folder, Prefix, ".part", 0600, Part));
        if (Named.Get() < 0) return false;
        Name = Part.substr(0, Part.size() - 5) + ".bak";
        if (!WriteWhole(Named.Get(), Bytes) || rename(Part.c_str(), Name.c_str()) != 0) {
            const int Error = errno;
            unlink(Part.c_str());
            errno = Error;
            return false;
        }
    }
    SyncFolder(Folder);
    return true;
}

// Writes over the file itself, which keeps its inode, its links, its ACL and its attributes. A
// whole copy of the old bytes is flushed first, so that a save killed half way leaves one; a write
// that fails puts the bytes back. A copy a killed save left is kept instead of a new one, since
// the file may be cut since; the save that makes the file whole removes it.
std::string ReplaceInPlace(const std::string& Target, const std::string& Dir, const std::string& Content,
                           struct stat& Written) {
    TFileHandle File(open(Target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat St;
    if (File.Get() < 0 || fstat(File.Get(), &St) != 0) return Reason(errno);
    if (!S_ISREG(St.st_mode)) return "It is not a regular file";
    std::string OldBytes;
    if (!ReadAllAt(File.Get(), OldBytes)) return Reason(errno);

    const std::string Prefix = BackupPrefix(ExtractFileName(Target), St);
    const std::vector<std::string> Folders = BackupFolders(Dir);
    std::string Backup;
    for (const std::string& Folder : Folders) {
        // A copy cut by a kill is of no use.
        RemoveStaleCopies(Folder, Prefix, ".part");
        if (const std::vector<std::string> Stale = StaleCopies(Folder, Prefix, ".bak"); !Stale.empty()) {
            Backup = Stale[0];
            break;
        }
    }
    const bool Kept = !Backup.empty();
    int BackupError = 0;
    for (size_t I = 0; I < Folders.size() && Backup.empty(); ++I) {
        if (I > 0 && !MakeFolders(Folders[I])) continue;
        if (!MakeBackup(Folders[I], Prefix, OldBytes, Backup)) {
            BackupError = errno;
            Backup.clear();
        }
    }
    if (Backup.empty()) return "No copy of the old text can be made: " + Reason(BackupError);
    // A copy this save made goes when the file is as it was again; one a killed save left stays.
    auto Restored = [&](int Error) {
        if (!Kept) unlink(Backup.c_str());
        return Reason(Error);
    };

    // Room for the new text is asked for first, so that a full disk leaves the file untouched.
    if (Content.size() > OldBytes.size() && fallocate(File.Get(), FALLOC_FL_KEEP_SIZE, 0, off_t(Content.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
        return Restored(errno);
    if (!WriteWhole(File.Get(), Content) || fstat(File.Get(), &Written) != 0) {
        const int Error = errno;
        if (!WriteWhole(File.Get(), OldBytes)) return Reason(Error) + "; the old text is kept in " + Backup;
        return Restored(Error);
    }
    unlink(Backup.c_str());
    // The file is whole: any other copy a killed save left of it is stale.
    for (const std::string& Folder : Folders) RemoveStaleCopies(Folder, Prefix, ".bak");
    return "";
}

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
    if (const std::string Refusal = ReplaceRefusal(Target); !Refusal.empty()) return Refusal;
    const std::string Name = ExtractFileName(Target);
    // A new file a killed save left holds nothing the file needs: removed before this save, so
    // that kills in a row leave one at most.
    RemoveStaleCopies(Dir, TemporaryPrefix(Name), ".tmp");

    struct stat Status;
    int Error = 0;
    // By rename where nothing the file carries is lost by it, so that the file is always either
    // the old or the new version; else in place.
    TOutcome Outcome = Exists && Old.st_nlink > 1 ? TOutcome::InPlace
                                                  : ReplaceByRename(Target, Dir, Content, Exists ? &Old : nullptr,
                                                                    NewFileMode, true, Status, Error);
    if (Outcome == TOutcome::Named)
        Outcome = ReplaceByRename(Target, Dir, Content, Exists ? &Old : nullptr, NewFileMode, false, Status, Error);
    if (Outcome == TOutcome::Failed) return Reason(Error);
    if (Outcome == TOutcome::InPlace)
        if (std::string Failure = ReplaceInPlace(Target, Dir, Content, Status); !Failure.empty()) return Failure;

    // The file is whole: a copy a killed save in place left beside it is stale.
    if (Exists && Outcome == TOutcome::Done) RemoveStaleCopies(Dir, BackupPrefix(Name, Old), ".bak");
    if (Written) *Written = Status;
    return "";
}

std::string ReplaceRefusal(const std::string& FileName) {
    struct stat St;
    if (stat(FileName.c_str(), &St) != 0) return errno == ENOENT ? "" : Reason(errno);
    // A device or a FIFO is never replaced by a file. Read-only is the mode's owner bit, as the
    // file attributes have it: root may write any file, but is not to replace one made read-only.
    if (!S_ISREG(St.st_mode)) return "It is not a regular file";
    if (!(St.st_mode & S_IWUSR)) return "It is read-only";
    if (access(FileName.c_str(), W_OK) != 0) return Reason(errno);
    return "";
}
