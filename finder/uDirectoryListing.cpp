/*
 * Reads a directory in one pass into a single string of names and a list of offsets, so that
 * entries are then looked up by index without going back to the disk. Open drops the previous
 * listing and leaves a handle; Read uses that handle up, so each Read needs its own Open.
 */
#include "finder/uDirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

DIR* Handle(void* H) { return static_cast<DIR*>(H); }

// Symbolic links count as what they point to, as the file search has it.
bool IsDirectory(DIR* Dir, const dirent* E) {
    if (E->d_type == DT_DIR) return true;
    // Only links and entries of unreported type cost a stat; a link whose target is missing fails
    // it and counts as no directory.
    if (E->d_type != DT_LNK && E->d_type != DT_UNKNOWN) return false;
    struct stat St;
    return fstatat(dirfd(Dir), E->d_name, &St, 0) == 0 && S_ISDIR(St.st_mode);
}

constexpr size_t StopEvery = 4096;

}  // namespace

void TDirectoryListing::Close() {
    if (FHandle) closedir(Handle(FHandle));
    FHandle = nullptr;
}

bool TDirectoryListing::Open(const std::string& Dir, bool Identify) {
    Close();
    FNames.clear();
    FItems.clear();
    FDevice = 0;
    FInode = 0;
    FHandle = opendir(Dir.empty() ? "." : Dir.c_str());
    if (!FHandle || !Identify) return FHandle != nullptr;
    struct stat St;
    if (fstat(dirfd(Handle(FHandle)), &St) != 0) {
        Close();
        return false;
    }
    FDevice = St.st_dev;
    FInode = St.st_ino;
    return true;
}

bool TDirectoryListing::Read(bool SubDirs, const std::function<bool()>& Stop) {
    if (!FHandle) return false;
    DIR* Dir = Handle(FHandle);
    size_t Seen = 0;
    while (const dirent* E = readdir(Dir)) {
        // Stop is first asked at entry 4096, before that one is stored, so a read stopped there
        // leaves 4095 names listed.
        if (++Seen % StopEvery == 0 && Stop && Stop()) {
            Close();
            return false;
        }
        const char* N = E->d_name;
        const size_t Length = std::char_traits<char>::length(N);
        // Hidden names begin with '.', and so do "." and "..".
        const bool SubDir = SubDirs && N[0] != '.' && IsDirectory(Dir, E);
        FItems.push_back(TItem{uint32_t(FNames.size()), uint16_t(Length), SubDir});
        FNames.append(N, Length);
    }
    Close();
    return true;
}

void TDirectoryListing::SortByName(std::vector<uint32_t>& Indexes) const {
    std::sort(Indexes.begin(), Indexes.end(), [this](uint32_t A, uint32_t B) { return Name(A) < Name(B); });
}
