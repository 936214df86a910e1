#pragma once
// One read of a directory for everything a scan does there: the file search
// for each extension and the walk into the subdirectories. The entries come in
// the directory's own order; SortByName puts a selection of them in the order
// the platform's file search gives, by the bytes of the names.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TDirectoryListing {
public:
    TDirectoryListing() = default;
    ~TDirectoryListing() { Close(); }
    TDirectoryListing(const TDirectoryListing&) = delete;
    TDirectoryListing& operator=(const TDirectoryListing&) = delete;

    // False when Dir cannot be opened as a directory. With Identify, Identity
    // tells the open directory's device and inode, which tell a directory
    // reached again through a symbolic link.
    bool Open(const std::string& Dir, bool Identify);
    std::pair<dev_t, ino_t> Identity() const { return {FDevice, FInode}; }
    // Reads the open directory and closes it. With SubDirs, also tells which
    // entries are subdirectories. Stop is asked every few thousand entries;
    // when it answers true the read ends early and answers false.
    bool Read(bool SubDirs, const std::function<bool()>& Stop);

    size_t Count() const { return FItems.size(); }
    void SortByName(std::vector<uint32_t>& Indexes) const;
    // Every entry, "." and ".." included: what a search with attribute mask 63 takes.
    std::string_view Name(size_t Index) const {
        return std::string_view(FNames).substr(FItems[Index].Offset, FItems[Index].Length);
    }
    // A directory, or a symbolic link to one, that is not hidden, nor "." or
    // "..": the directories that a search with attribute mask 16 returns.
    bool IsSubDir(size_t Index) const { return FItems[Index].SubDir; }

private:
    struct TItem {
        uint32_t Offset;
        uint16_t Length;
        bool SubDir;
    };
    void Close();

    void* FHandle = nullptr;  // DIR*
    dev_t FDevice = 0;
    ino_t FInode = 0;
    std::string FNames;  // all names of the directory, one after the other
    std::vector<TItem> FItems;
};
