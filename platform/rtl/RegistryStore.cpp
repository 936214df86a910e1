// Reading and safely replacing the per-user registry file.
#include "platform/rtl/RegistryStore.h"
#include "platform/rtl/FileBytes.h"
#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

bool MakeDirs(const std::string& Dir) {
    if (Dir.empty() || DirectoryExists(Dir)) return true;
    if (!MakeDirs(ExtractFileDir(ExcludeTrailingPathDelimiter(Dir)))) return false;
    return mkdir(Dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// The file that is really replaced: the target of a symbolic link.
std::string TargetOf(const std::string& FileName) {
    std::string Target;
    return FollowLinks(FileName, Target) ? Target : FileName;
}

// What tells one version of a file from another without reading it.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{}, Changed{};

    explicit TFileStamp(const struct stat& St)
        : Device(St.st_dev), Inode(St.st_ino), Size(St.st_size), Modified(St.st_mtim), Changed(St.st_ctim) {}
    TFileStamp() = default;
    bool operator==(const TFileStamp& O) const {
        return Device == O.Device && Inode == O.Inode && Size == O.Size && Same(Modified, O.Modified) &&
               Same(Changed, O.Changed);
    }
    static bool Same(const timespec& A, const timespec& B) { return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec; }
};

// A file's time stamps are only as fine as the file system keeps them: a
// change within this long of a stamp may leave the stamp as it was, so a
// stamp younger than that is confirmed by the file's bytes.
constexpr int64_t StampGrainNs = 2'000'000'000;

int64_t Nanoseconds(const timespec& T) { return int64_t(T.tv_sec) * 1'000'000'000 + T.tv_nsec; }

int64_t Now() {
    timespec T;
    clock_gettime(CLOCK_REALTIME, &T);
    return Nanoseconds(T);
}

std::atomic<uint64_t> Parses{0};

// The last file parsed, shared by every store of the process: one registry
// file is in use at a time, read by every access and by several threads.
class TParseCache {
public:
    // The parse of the file when its stamp alone shows that it is unchanged.
    std::shared_ptr<const TRegistryData> ByStamp(const std::string& FileName, const TFileStamp& Stamp) {
        std::lock_guard Lock(FLock);
        if (FTrusted && FStamp == Stamp && FFileName == FileName) return FData;
        return nullptr;
    }
    // The parse of the file when its bytes are those parsed last; the stamp is
    // then recorded as theirs.
    std::shared_ptr<const TRegistryData> ByText(const std::string& FileName, const TFileStamp& Stamp,
                                                const std::string& Text, int64_t ReadAt) {
        std::lock_guard Lock(FLock);
        if (!FData || FFileName != FileName || FText != Text) return nullptr;
        Record(Stamp, ReadAt);
        return FData;
    }
    void Keep(const std::string& FileName, const TFileStamp& Stamp, std::string Text,
              std::shared_ptr<const TRegistryData> Data, int64_t ReadAt) {
        std::lock_guard Lock(FLock);
        FFileName = FileName;
        FText = std::move(Text);
        FData = std::move(Data);
        Record(Stamp, ReadAt);
    }

private:
    void Record(const TFileStamp& Stamp, int64_t ReadAt) {
        FStamp = Stamp;
        const int64_t Youngest = std::max(Nanoseconds(Stamp.Modified), Nanoseconds(Stamp.Changed));
        FTrusted = Youngest < ReadAt - StampGrainNs;
    }

    std::mutex FLock;
    std::string FFileName;
    TFileStamp FStamp;
    bool FTrusted = false;
    std::string FText;
    std::shared_ptr<const TRegistryData> FData;
};

TParseCache& ParseCache() {
    static TParseCache Cache;
    return Cache;
}

std::string LimitText() { return IntToStr(int(MaxFileSize >> 20)) + " MB"; }

[[noreturn]] void CannotRead(const std::string& FileName, const std::string& Reason) {
    throw ERegistryException("Cannot read " + FileName + ": " + Reason);
}

// FileName is what the cache knows the file by; Path is where it is read.
// TrustStamp false always reads the bytes, as a writer under the lock must.
std::shared_ptr<const TRegistryData> LoadFile(const std::string& FileName, const std::string& Path, bool TrustStamp) {
    static const auto Empty = std::make_shared<const TRegistryData>();
    const int64_t ReadAt = Now();
    TFileReader F(Path);
    if (F.Error() == ENOENT) return Empty;
    if (F.Error()) CannotRead(FileName, std::strerror(F.Error()));
    if (S_ISDIR(F.Status().st_mode)) CannotRead(FileName, std::strerror(EISDIR));
    if (!F.IsRegular()) CannotRead(FileName, "not a regular file");
    const TFileStamp Stamp(F.Status());
    if (TrustStamp)
        if (auto Data = ParseCache().ByStamp(FileName, Stamp)) return Data;

    std::string Text;
    if (!F.ReadAll(Text, MaxFileSize))
        CannotRead(FileName, errno == EFBIG ? "larger than " + LimitText() : std::strerror(errno));
    if (auto Data = ParseCache().ByText(FileName, Stamp, Text, ReadAt)) return Data;
    ++Parses;
    auto Data = std::make_shared<const TRegistryData>(ParseRegistryText(Text, FileName));
    ParseCache().Keep(FileName, Stamp, std::move(Text), Data, ReadAt);
    return Data;
}

// Why the file cannot be replaced, or nothing. A user who made the file read-only keeps it as it is.
std::string WhyNotWritableFile(const std::string& Target) {
    struct stat St;
    if (stat(Target.c_str(), &St) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISDIR(St.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(St.st_mode)) return "not a regular file";
    if (!(St.st_mode & S_IWUSR)) return "the file is read-only";
    if (access(Target.c_str(), W_OK) != 0) return std::strerror(errno);
    const std::string Dir = ExtractFileDir(Target);
    if (access(Dir.empty() ? "." : Dir.c_str(), W_OK) != 0) return "its folder: " + std::string(std::strerror(errno));
    return "";
}

}  // namespace

std::string TRegistryStore::DefaultFileName() {
    if (const char* Env = std::getenv("TOLVANE_IDE_REGISTRY"); Env && *Env) return Env;
    std::string Config;
    if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && *Xdg == '/') {
        Config = Xdg;
    } else {
        const char* Home = std::getenv("HOME");
        if (!Home || !*Home)
            if (const passwd* Pw = getpwuid(getuid())) Home = Pw->pw_dir;
        Config = std::string(Home ? Home : "") + "/.config";
    }
    return IncludeTrailingPathDelimiter(Config) + "tolvane-ide/registry.reg";
}

TRegistryStore::TRegistryStore(std::string FileName) : FFileName(std::move(FileName)) {}

std::shared_ptr<const TRegistryData> TRegistryStore::Load() const { return LoadFile(FFileName, FFileName, true); }

std::string TRegistryStore::WhyUnreadable() const {
    try {
        Load();
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    return "";
}

std::string TRegistryStore::WhyNotWritable() const { return WhyNotWritableFile(TargetOf(FFileName)); }

uint64_t TRegistryStore::ParseCount() { return Parses; }

std::string TRegistryStore::Update(const std::function<bool(TRegistryData&)>& Change) {
    const std::string Target = TargetOf(FFileName);
    const std::string Dir = ExtractFileDir(Target);
    if (!MakeDirs(Dir)) return std::strerror(errno);
    TFileHandle Lock(open((Target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (Lock.Get() < 0) return std::strerror(errno);
    while (flock(Lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR) return std::strerror(errno);

    TRegistryData Data = *LoadFile(FFileName, Target, false);
    if (std::string Why = WhyNotWritableFile(Target); !Why.empty()) return Why;
    if (!Change(Data)) return "";

    std::string Text = RegistryText(Data);
    // Never a file that the next read would refuse.
    if (int64_t(Text.size()) > MaxFileSize) return "it would be larger than " + LimitText();
    const int64_t WrittenAt = Now();
    if (std::string Why = ReplaceFile(Target, Text, 0600); !Why.empty()) return Why;
    struct stat St;
    // What was written is the parse of the new file: the next read need not parse it.
    if (stat(Target.c_str(), &St) == 0)
        ParseCache().Keep(FFileName, TFileStamp(St), std::move(Text),
                          std::make_shared<const TRegistryData>(std::move(Data)), WrittenAt);
    return "";
}
