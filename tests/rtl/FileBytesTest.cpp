// Replacing a file keeps what it carries (links, ACL, attributes, mode), refuses a read-only one, and
// leaves no copy of a killed save behind.
#include "platform/rtl/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr uid_t Nobody = 65534;

// An ACL in the kernel's own form: a version, then tag, permissions and id for each entry, in order.
std::string Acl(std::initializer_list<std::array<uint32_t, 3>> Entries) {
    std::string Bytes;
    auto Put = [&](uint32_t Value, int Size) {
        for (int I = 0; I < Size; ++I) Bytes += char((Value >> (8 * I)) & 0xFF);
    };
    Put(2, 4);
    for (const auto& [Tag, Perm, Id] : Entries) {
        Put(Tag, 2);
        Put(Perm, 2);
        Put(Id, 4);
    }
    return Bytes;
}
enum : uint32_t { UserObj = 1, User = 2, GroupObj = 4, Mask = 0x10, Other = 0x20, Undefined = 0xFFFFFFFF };

// The group may read, nobody may read, the mask would let the group write: the mode shows rw-rw-r--.
const std::string NobodyMayRead = Acl({{UserObj, 6, Undefined},
                                       {User, 4, Nobody},
                                       {GroupObj, 4, Undefined},
                                       {Mask, 6, Undefined},
                                       {Other, 4, Undefined}});

std::map<std::string, std::string> AttributesOf(const std::string& FileName) {
    std::map<std::string, std::string> Attributes;
    char Names[4096];
    ssize_t Size = listxattr(FileName.c_str(), Names, sizeof Names);
    for (ssize_t At = 0; At < Size; At += ssize_t(std::strlen(Names + At)) + 1) {
        char Value[4096];
        ssize_t N = getxattr(FileName.c_str(), Names + At, Value, sizeof Value);
        Attributes[Names + At] = N < 0 ? "?" : std::string(Value, size_t(N));
    }
    return Attributes;
}

std::vector<std::string> FilesIn(const std::string& Dir) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) Names.push_back(Entry.path().filename());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Runs Save as nobody in a child process when this one is root, since a folder's mode does not stop
// root; the answer of ReplaceFile comes back through a pipe.
std::string AsNobody(const std::function<std::string()>& Save) {
    if (geteuid() != 0) return Save();
    int Pipe[2];
    if (pipe(Pipe) != 0) return "no pipe";
    pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(1);
        const std::string Answer = Save();
        _exit(write(Pipe[1], Answer.data(), Answer.size()) == ssize_t(Answer.size()) ? 0 : 1);
    }
    close(Pipe[1]);
    std::string Answer;
    char Buffer[512];
    for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Answer.append(Buffer, size_t(N));
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Answer : "the child failed";
}

pid_t DeadPid() {
    pid_t Child = fork();
    if (Child == 0) _exit(0);
    waitpid(Child, nullptr, 0);
    return Child;
}

}  // namespace

// Each file carries something a rename would lose; after a save its text is new and all else is as
// it was. Which way it went shows in the inode: kept when written in place.
TEST(ReplaceFile, KeepsWhatTheFileCarries) {
    // Each preparation answers 0, or the errno of what it could not do.
    auto Set = [](const std::string& Name, const char* Attribute, const std::string& Value) {
        return setxattr(Name.c_str(), Attribute, Value.data(), Value.size(), 0) == 0 ? 0 : errno;
    };
    struct TCase {
        const char* Name;
        std::function<int(const std::string& Dir, const std::string& File)> Prepare;
        bool InPlace;
        bool ByNobody = false;  // saved by nobody, whom a folder's mode stops
    };
    const bool Root = geteuid() == 0;
    const TCase Cases[] = {
        {"a plain file", [](const std::string&, const std::string&) { return 0; }, false},
        {"two links",
         [](const std::string& Dir, const std::string& File) {
             return link(File.c_str(), (Dir + "Other.pas").c_str()) == 0 ? 0 : errno;
         },
         true},
        {"an ACL",
         [&](const std::string&, const std::string& File) {
             return Set(File, "system.posix_acl_access", NobodyMayRead);
         },
         false},
        {"a user attribute",
         [&](const std::string&, const std::string& File) { return Set(File, "user.tolvane.note", "kept"); }, false},
        // The new file would get the folder's default ACL, which the old file did not have.
        {"a folder's default ACL",
         [&](const std::string& Dir, const std::string&) {
             return Set(Dir, "system.posix_acl_default", NobodyMayRead);
         },
         false},
        {"an unwritable folder",
         [&](const std::string& Dir, const std::string& File) {
             if (Root && chown(File.c_str(), Nobody, Nobody) != 0) return errno;
             return chmod(Dir.c_str(), 0555) == 0 ? 0 : errno;
         },
         true, true},
        // Nobody may write the file and the folder, but could not give a new file root's ownership.
        {"another user's file",
         [](const std::string& Dir, const std::string& File) {
             return chmod(File.c_str(), 0666) == 0 && chmod(Dir.c_str(), 0777) == 0 ? 0 : errno;
         },
         Root, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempDir Disk;
        // Nobody must reach the folder.
        ASSERT_EQ(chmod(Disk.Root().c_str(), 0755), 0);
        const std::string Dir = Disk.Dir("unit");
        const std::string File = Disk.File("unit/Unit1.pas", "old");
        ASSERT_EQ(chmod(File.c_str(), 0640), 0);
        if (const int Error = Case.Prepare(Dir, File); Error == ENOTSUP) {
            std::printf("%s: not here, the file system has no such attributes\n", Case.Name);
            continue;
        } else {
            ASSERT_EQ(Error, 0) << std::strerror(Error);
        }
        struct stat Before, After;
        ASSERT_EQ(stat(File.c_str(), &Before), 0);
        const auto Attributes = AttributesOf(File);

        // The user's cache, where a copy goes that cannot be made beside the file.
        const std::string Cache = Disk.Dir("cache");
        if (Root) ASSERT_EQ(chown(Cache.c_str(), Nobody, Nobody), 0);
        setenv("XDG_CACHE_HOME", Cache.c_str(), 1);
        auto Save = [&] { return ReplaceFile(File, "new", 0666); };
        EXPECT_EQ(Case.ByNobody ? AsNobody(Save) : Save(), "");
        unsetenv("XDG_CACHE_HOME");
        chmod(Dir.c_str(), 0755);
        EXPECT_EQ(Disk.Read("unit/Unit1.pas"), "new");
        ASSERT_EQ(stat(File.c_str(), &After), 0);
        EXPECT_EQ(After.st_ino == Before.st_ino, Case.InPlace);
        EXPECT_EQ(After.st_nlink, Before.st_nlink);
        EXPECT_EQ(After.st_mode, Before.st_mode);
        EXPECT_EQ(After.st_uid, Before.st_uid);
        EXPECT_EQ(After.st_gid, Before.st_gid);
        EXPECT_EQ(AttributesOf(File), Attributes);
        if (Before.st_nlink > 1) EXPECT_EQ(Disk.Read("unit/Other.pas"), "new");
        // No copy is left, beside the file or anywhere else.
        const std::vector<std::string> Left = FilesIn(Dir);
        EXPECT_EQ(Left.size(), size_t(Before.st_nlink)) << Left.back();
        const std::string Backup =
            "." + std::string("Unit1.pas.") + std::to_string(Before.st_dev) + "-" + std::to_string(Before.st_ino) + ".";
        for (const std::string& Folder : {Cache + "tolvane/saves", std::filesystem::temp_directory_path().string()})
            if (std::filesystem::exists(Folder))
                for (const std::string& Name : FilesIn(Folder)) EXPECT_FALSE(Name.starts_with(Backup)) << Name;
    }
}

// Root may write any file, but one made read-only by its mode is refused all the same, with the
// reason, and is left byte for byte.
TEST(ReplaceFile, RefusesAReadOnlyFileEvenForRoot) {
    TTempDir Disk;
    const std::string File = Disk.File("Unit1.pas", "old");
    ASSERT_EQ(chmod(File.c_str(), 0444), 0);
    EXPECT_EQ(ReplaceRefusal(File), "It is read-only");
    EXPECT_EQ(ReplaceFile(File, "new", 0666), "It is read-only");
    EXPECT_EQ(Disk.Read("Unit1.pas"), "old");
    // The group's or others' write bits do not make it writable for its owner.
    ASSERT_EQ(chmod(File.c_str(), 0466), 0);
    EXPECT_EQ(ReplaceFile(File, "new", 0666), "It is read-only");
    EXPECT_EQ(Disk.Read("Unit1.pas"), "old");
    EXPECT_EQ(FilesIn(Disk.Root()), std::vector<std::string>{"Unit1.pas"});
    EXPECT_EQ(ReplaceRefusal(Disk / "New.pas"), "");
}

// What a killed save left, a temporary file or a copy of the old bytes of a process that is gone, is
// removed at the file's next save; another file's, or a running process's, is not.
TEST(ReplaceFile, RemovesTheStaleCopiesOfTheFileAtItsNextSave) {
    TTempDir Disk;
    const std::string File = Disk.File("Unit1.pas", "old");
    struct stat St;
    ASSERT_EQ(stat(File.c_str(), &St), 0);
    const std::string Dead = std::to_string(DeadPid());
    const std::string Live = std::to_string(getppid());
    const std::string Inode = std::to_string(St.st_dev) + "-" + std::to_string(St.st_ino);
    const std::vector<std::string> Stale = {".Unit1.pas." + Dead + "-0.tmp",
                                            ".Unit1.pas." + Inode + "." + Dead + "-7.bak"};
    const std::vector<std::string> Kept = {".Unit1.pas." + Live + "-0.tmp", ".Unit2.pas." + Dead + "-0.tmp",
                                           ".Unit1.pas.x" + Dead + "-0.tmp", ".Unit1.pas." + Dead + "-0.tmp~"};
    for (const auto& Name : Stale) Disk.File(Name, "old");
    for (const auto& Name : Kept) Disk.File(Name, "old");

    EXPECT_EQ(ReplaceFile(File, "new", 0666), "");
    std::vector<std::string> Expected = Kept;
    Expected.push_back("Unit1.pas");
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FilesIn(Disk.Root()), Expected);
}
