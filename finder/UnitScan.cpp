#include "finder/UnitScan.h"

#include "finder/OpenTable.h"
#include "finder/ReadAhead.h"
#include "platform/rtl/DirectoryReader.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ThreadPool.h"

#include <algorithm>
#include <thread>

namespace {

// Whether the file search for Dir + "*" + Extension takes Name.
class TExtensionMatch {
public:
    explicit TExtensionMatch(const std::string& Extension)
        : FExtension(Extension),
          FPattern("*" + Extension),
          FPlain(Extension.find_first_of("*?") == std::string::npos) {}
    bool operator()(std::string_view Name) const {
        return FPlain ? EndsText(FExtension, Name) : MatchesMask(std::string(Name), FPattern);
    }

private:
    std::string FExtension;
    std::string FPattern;
    bool FPlain;
};

}  // namespace

int TUnitScan::ReaderCount() {
    const int Asked = Readers.load();
    if (Asked >= 0) return Asked;
    // The scan thread places every name it is handed, and that, not the
    // reading, sets a scan's pace: readers beyond about half the cores only
    // take cores from it and from one another in the kernel's directory
    // reading, and cost their start (on 15 cores, 7 readers scanned 10,000 to
    // 1,000,000 files 3-20% faster than 14).
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, int(TThreadPool::ThreadCap));
}

namespace {

// What a scan takes from one folder, worked out on a reader thread and laid
// out for the scan thread, which reads it once, front to back, on another
// core: the matched names in one block in the order they are added.
struct TFolder {
    // The folder's path, then every match of the first extension, then the
    // next's, each followed by a NUL.
    std::string Text;
    size_t DirLength = 0;
    bool Opened = false;
    std::pair<dev_t, ino_t> Identity{};
    std::vector<std::string> SubDirs;  // full paths, ending in the delimiter, in name order

    std::string_view Dir() const { return std::string_view(Text).substr(0, DirLength); }
};

TFolder ReadFolder(const std::string& Dir, const std::vector<TExtensionMatch>& Matches, bool SubDirs,
                   const TDirectoryReader::TStop& Stop) {
    TDirectoryReader Reader;
    TFolder Folder;
    Folder.Text.append(Dir) += '\0';
    Folder.DirLength = Dir.size();
    Folder.Opened = Reader.Read(Dir, Stop);
    Folder.Identity = Reader.Identity();
    const uint32_t Count = uint32_t(Reader.Count());
    for (const TExtensionMatch& Match : Matches)
        for (uint32_t I = 0; I < Count; ++I) {
            if (I % 4096 == 4095 && Stop()) return TFolder();  // a folder of a million files takes a while
            const std::string_view Name = Reader.Name(I);
            if (Match(Name)) Folder.Text.append(Name) += '\0';
        }
    if (SubDirs) {
        const std::string Base = IncludeTrailingPathDelimiter(Dir);
        for (uint32_t I = 0; I < Count; ++I)
            if (Reader.IsSubDir(I)) Folder.SubDirs.push_back(Base + std::string(Reader.Name(I)) + PathDelim);
    }
    return Folder;
}

// The directories a walk has been in, by device and inode, in one open
// table, since the scan thread asks once a folder.
class TWalked {
public:
    // False when Id was there already.
    bool Insert(std::pair<dev_t, ino_t> Id) {
        const auto [Slot, New] = FTable.Insert(Id);
        if (New) *Slot = Id;
        return New;
    }

private:
    struct TKeys {
        // Inode 0 is no directory's.
        static std::pair<dev_t, ino_t> Free() { return {0, 0}; }
        static bool IsFree(std::pair<dev_t, ino_t> Id) { return Id == Free(); }
        static size_t Hash(std::pair<dev_t, ino_t> Id) {
            const uint64_t H =
                (uint64_t(Id.second) ^ uint64_t(Id.first) * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
            return size_t(H ^ (H >> 31));
        }
        static bool Holds(std::pair<dev_t, ino_t> Slot, std::pair<dev_t, ino_t> Id) { return Slot == Id; }
    };
    TOpenTable<std::pair<dev_t, ino_t>, TKeys> FTable;
};

}  // namespace

// Breadth-first: the listed directories in their order, then their
// subdirectories in the order found, level by level. Readers list folders
// ahead; this thread takes the listings in queue order, so first found still
// wins. Each directory is read once for all extensions, which are searched
// in their sorted order.
bool TUnitScan::SearchDirs(std::vector<std::string> Dirs, bool SubDirs, const TStringList& Extensions) {
    std::vector<TExtensionMatch> Matches;
    for (const std::string& Extension : Extensions) Matches.emplace_back(Extension);
    TReadAhead<TFolder> Ahead(
        ReaderCount(),
        [&Matches, SubDirs](const std::string& Dir, const TDirectoryReader::TStop& Stop) {
            return ReadFolder(Dir, Matches, SubDirs, Stop);
        },
        [this] { return Terminated(); });
    const size_t Listed = Dirs.size();
    Ahead.Push(Dirs);

    // A symbolic link can lead the walk back to a directory it has been in; such
    // a directory is not searched again (a listed one is, as listed).
    TWalked Walked;
    TFolder Folder;
    for (size_t Taken = 0; Ahead.Next(Folder); ++Taken) {
        if (Terminated()) return false;  // also a read that the stop cut short
        if (SubDirs && Folder.Opened && !Walked.Insert(Folder.Identity) && Taken >= Listed) continue;
        // Queued before this folder's names are added, so the readers go on meanwhile.
        Ahead.Push(Folder.SubDirs);
        const std::string_view Text = Folder.Text, Dir = Folder.Dir();
        for (size_t At = Dir.size() + 1; At < Text.size();) {
            const size_t End = Text.find('\0', At);
            AddEntry(Text.substr(At, End - At), Dir);
            if (Terminated()) return false;
            At = End + 1;
        }
        if (Terminated()) return false;
    }
    return true;
}

void TUnitScan::PrepareExtensions(TStringList& Extensions) {
    for (int I = 0; I < Extensions.Count(); ++I) Extensions.Put(I, LowerCase(Extensions[I]));
    Extensions.SetSorted(true);
}

std::vector<std::string> TUnitScan::FindUnitDirs(const std::string& ProjectFile, const std::string& LibraryPath,
                                                 const std::string& BrowsingPath, const std::string& UnitDir,
                                                 bool UseBrowsingPath, const std::string& IDERoot) {
    std::string S = UseBrowsingPath ? LibraryPath + ";" + BrowsingPath + ";" + UnitDir : LibraryPath + ";" + UnitDir;
    if (!ProjectFile.empty()) S = ExtractFileDir(ProjectFile) + ";" + S;
    S = StringReplace(S, "$(BDS)", IDERoot, rfReplaceAll | rfIgnoreCase);
    std::vector<std::string> Dirs;
    for (size_t From = 0; From <= S.size();) {
        size_t To = S.find(';', From);
        if (To == std::string::npos) To = S.size();
        // Blanks belong to the part: only empty parts are dropped.
        if (To > From) Dirs.push_back(IncludeTrailingPathDelimiter(ExpandFileName(S.substr(From, To - From))));
        From = To + 1;
    }
    return Dirs;
}

std::string TUnitScan::IDERoot() {
    const std::string Exe = ExecutableFileName();
    return Exe.empty() ? std::string() : ExtractFileDir(ExtractFileDir(Exe));
}

int ChosenRow(const TMatches& Matches, const std::string& Text) {
    if (Matches.Count() == 0) return -1;
    return std::max(Matches.IndexOfPrefix(Text), 0);
}
