#pragma once
// The one way the platform reads a directory: every entry in one pass, sorted
// by the bytes of the names, so that results are the same on every machine.
// The rules of the file search live here and nowhere else:
// - a name beginning with '.' is hidden ("." and ".." are listed, never hidden);
// - a symbolic link counts as what it points to, so a link to a directory is
//   a directory;
// - a directory that does not exist or cannot be read lists nothing.
#include "platform/rtl/Platform.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PLATFORM_API TDirectoryReader {
public:
    // Asked between reads of the directory and during the sort; when it answers
    // true the read ends early, with nothing listed.
    using TStop = std::function<bool()>;

    TDirectoryReader();
    ~TDirectoryReader();
    TDirectoryReader(const TDirectoryReader&) = delete;
    TDirectoryReader& operator=(const TDirectoryReader&) = delete;
    TDirectoryReader(TDirectoryReader&&) noexcept;
    TDirectoryReader& operator=(TDirectoryReader&&) noexcept;

    // Lists Dir ("" is the current directory). False when it is no directory
    // that can be read, or when Stop ended the read; the listing is empty then.
    bool Read(const std::string& Dir, const TStop& Stop = {});

    // The directory's device and inode: they tell a directory reached again
    // through a symbolic link. Zero when nothing was read.
    std::pair<dev_t, ino_t> Identity() const { return {FDevice, FInode}; }

    // The hidden-name rule itself, for a name read some other way.
    static bool IsHiddenName(std::string_view Name) {
        return !Name.empty() && Name[0] == '.' && Name != "." && Name != "..";
    }

    size_t Count() const { return FItems.size(); }
    std::string_view Name(size_t Index) const {
        return std::string_view(FNames).substr(FItems[Index].Offset, FItems[Index].Length);
    }
    bool IsHidden(size_t Index) const { return FItems[Index].Flags & HiddenFlag; }
    bool IsDirectory(size_t Index) const { return FItems[Index].Flags & DirectoryFlag; }
    // Neither a directory nor a plain file (a device, a pipe, a dangling link).
    bool IsSystem(size_t Index) const { return FItems[Index].Flags & SystemFlag; }
    // A directory, or a link to one, that is not hidden, nor "." or "..": the
    // directories a walk goes down into.
    bool IsSubDir(size_t Index) const {
        return (FItems[Index].Flags & (DirectoryFlag | HiddenFlag | DotFlag)) == DirectoryFlag;
    }

private:
    enum : uint8_t { HiddenFlag = 1, DirectoryFlag = 2, SystemFlag = 4, DotFlag = 8 };
    struct TItem {
        uint32_t Offset;
        uint16_t Length;
        uint8_t Flags;
    };
    bool ReadEntries(int Fd, const TStop& Stop);
    bool Sort(const TStop& Stop);
    void Clear();

    dev_t FDevice = 0;
    ino_t FInode = 0;
    std::string FNames;  // all names, one after the other
    std::vector<TItem> FItems;
};
