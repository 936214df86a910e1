// Reading and safely replacing the per-user registry file.
#include "platform/rtl/RegistryStore.h"
#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A file descriptor closed on every way out.
struct TFd {
    int Fd;
    explicit TFd(int F) : Fd(F) {}
    ~TFd() {
        if (Fd >= 0) close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

bool MakeDirs(const std::string& Dir) {
    if (Dir.empty() || DirectoryExists(Dir)) return true;
    if (!MakeDirs(ExtractFileDir(ExcludeTrailingPathDelimiter(Dir)))) return false;
    return mkdir(Dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int Fd, const std::string& Text) {
    size_t Done = 0;
    while (Done < Text.size()) {
        ssize_t N = write(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        Done += size_t(N);
    }
    return true;
}

// The file that is really replaced: the target of a symbolic link.
std::string TargetOf(const std::string& FileName) {
    struct stat St;
    if (lstat(FileName.c_str(), &St) == 0 && S_ISLNK(St.st_mode))
        if (char* Real = realpath(FileName.c_str(), nullptr)) {
            std::string R = Real;
            std::free(Real);
            return R;
        }
    return FileName;
}

TRegistryData LoadFile(const std::string& FileName) {
    TFd F(open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (F.Fd < 0) {
        if (errno == ENOENT) return TRegistryData();
        throw ERegistryException("Cannot read " + FileName + ": " + std::strerror(errno));
    }
    std::string Text;
    char Buffer[65536];
    for (;;) {
        ssize_t N = read(F.Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) throw ERegistryException("Cannot read " + FileName + ": " + std::strerror(errno));
        if (N == 0) break;
        Text.append(Buffer, size_t(N));
    }
    return ParseRegistryText(Text, FileName);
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

TRegistryData TRegistryStore::Load() const { return LoadFile(FFileName); }

bool TRegistryStore::Update(const std::function<bool(TRegistryData&)>& Change) {
    const std::string Target = TargetOf(FFileName);
    const std::string Dir = ExtractFileDir(Target);
    if (!MakeDirs(Dir)) return false;
    TFd Lock(open((Target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (Lock.Fd < 0) return false;
    while (flock(Lock.Fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;

    TRegistryData Data = LoadFile(Target);
    if (!Change(Data)) return true;

    // A user who made the file read-only keeps it as it is.
    mode_t Mode = 0600;
    struct stat St;
    if (stat(Target.c_str(), &St) == 0) {
        if (access(Target.c_str(), W_OK) != 0 || !(St.st_mode & S_IWUSR)) return false;
        Mode = St.st_mode & 07777;
    }
    const std::string Temp = Target + ".tmp";
    {
        TFd Out(open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, Mode));
        if (Out.Fd < 0) return false;
        if (!WriteAll(Out.Fd, RegistryText(Data)) || fchmod(Out.Fd, Mode) != 0 || fsync(Out.Fd) != 0) {
            unlink(Temp.c_str());
            return false;
        }
    }
    if (rename(Temp.c_str(), Target.c_str()) != 0) {
        unlink(Temp.c_str());
        return false;
    }
    TFd DirFd(open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (DirFd.Fd >= 0) fsync(DirFd.Fd);
    return true;
}
