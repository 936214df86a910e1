// File names, attributes and file search of SysUtils.
#include "platform/rtl/SysUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>

// ---- File names and paths -------------------------------------------------

namespace {

size_t NameStart(const std::string& FileName) {
    size_t Slash = FileName.rfind(PathDelim);
    return Slash == std::string::npos ? 0 : Slash + 1;
}

}  // namespace

std::string ExtractFileName(const std::string& FileName) { return FileName.substr(NameStart(FileName)); }

std::string ExtractFilePath(const std::string& FileName) { return FileName.substr(0, NameStart(FileName)); }

std::string ExtractFileDir(const std::string& FileName) {
    size_t N = NameStart(FileName);
    if (N > 1) --N;  // drop the delimiter, but keep the root's
    return FileName.substr(0, N);
}

namespace {

size_t ExtStart(const std::string& FileName) {
    size_t Dot = FileName.rfind('.');
    if (Dot == std::string::npos || Dot < NameStart(FileName)) return std::string::npos;
    return Dot;
}

}  // namespace

std::string ExtractFileExt(const std::string& FileName) {
    size_t Dot = ExtStart(FileName);
    return Dot == std::string::npos ? std::string() : FileName.substr(Dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
    return FileName.substr(0, ExtStart(FileName)) + Extension;
}

std::string GetCurrentDir() {
    std::string Buffer(PATH_MAX, '\0');
    while (!getcwd(Buffer.data(), Buffer.size())) {
        if (errno != ERANGE) return std::string();
        Buffer.resize(Buffer.size() * 2);
    }
    Buffer.resize(std::char_traits<char>::length(Buffer.c_str()));
    return Buffer;
}

std::string ExecutableFileName() {
    char Buffer[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer);
    return Length > 0 ? std::string(Buffer, size_t(Length)) : std::string();
}

std::string ExpandFileName(const std::string& FileName) {
    if (FileName.empty()) return FileName;
    const std::string Full = FileName[0] == PathDelim ? FileName : GetCurrentDir() + PathDelim + FileName;
    std::vector<std::string> Parts;
    size_t From = 0;
    while (From <= Full.size()) {
        size_t To = Full.find(PathDelim, From);
        if (To == std::string::npos) To = Full.size();
        std::string Part = Full.substr(From, To - From);
        if (Part == "..") {
            if (!Parts.empty()) Parts.pop_back();
        } else if (!Part.empty() && Part != ".") {
            Parts.push_back(std::move(Part));
        }
        From = To + 1;
    }
    std::string R;
    for (const std::string& Part : Parts) R += PathDelim + Part;
    if (R.empty() || FileName.back() == PathDelim) R += PathDelim;
    return R;
}

std::string IncludeTrailingPathDelimiter(const std::string& S) {
    return (!S.empty() && S.back() == PathDelim) ? S : S + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& S) {
    return (!S.empty() && S.back() == PathDelim) ? S.substr(0, S.size() - 1) : S;
}

bool FileExists(const std::string& FileName) {
    struct stat St;
    return stat(FileName.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(const std::string& Directory) {
    struct stat St;
    return stat(Directory.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// ---- File attributes ------------------------------------------------------

namespace {

bool IsHiddenName(const std::string& Name) { return !Name.empty() && Name[0] == '.' && Name != "." && Name != ".."; }

int ModeAttr(mode_t Mode) {
    int Attr = 0;
    if (S_ISDIR(Mode))
        Attr |= faDirectory;
    else if (!S_ISREG(Mode))
        Attr |= faSysFile;
    if (!(Mode & S_IWUSR)) Attr |= faReadOnly;
    return Attr;
}

}  // namespace

int FileGetAttr(const std::string& FileName) {
    struct stat St;
    if (stat(FileName.c_str(), &St) != 0) return -1;
    return ModeAttr(St.st_mode) |
           (IsHiddenName(ExtractFileName(ExcludeTrailingPathDelimiter(FileName))) ? faHidden : 0);
}

int FileSetAttr(const std::string& FileName, int Attr) {
    struct stat St;
    if (stat(FileName.c_str(), &St) != 0) return errno;
    mode_t Mode = St.st_mode & 07777;
    Mode = (Attr & faReadOnly) ? (Mode & ~S_IWUSR) : (Mode | S_IWUSR);
    return chmod(FileName.c_str(), Mode) == 0 ? 0 : errno;
}

bool FileIsReadOnly(const std::string& FileName) {
    int Attr = FileGetAttr(FileName);
    return Attr != -1 && (Attr & faReadOnly);
}

bool DeleteFile(const std::string& FileName) {
    struct stat St;
    if (lstat(FileName.c_str(), &St) != 0 || S_ISDIR(St.st_mode)) return false;
    if (!S_ISLNK(St.st_mode) && !(St.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }
    return unlink(FileName.c_str()) == 0;
}

// ---- File search ----------------------------------------------------------

namespace {

bool Wildcard(const char* P, const char* PEnd, const char* N, const char* NEnd) {
    const char* Star = nullptr;  // the last '*' seen and where its match ended
    const char* StarN = nullptr;
    while (N != NEnd) {
        if (P != PEnd && (*P == '?' || (*P != '*' && UpCase(*P) == UpCase(*N)))) {
            ++P, ++N;
        } else if (P != PEnd && *P == '*') {
            Star = P++;
            StarN = N;
        } else if (Star) {
            P = Star + 1;
            N = ++StarN;
        } else {
            return false;
        }
    }
    while (P != PEnd && *P == '*') ++P;
    return P == PEnd;
}

}  // namespace

bool MatchesMask(const std::string& Name, const std::string& Pattern) {
    const char* P = Pattern.data();
    const char* N = Name.data();
    if (Wildcard(P, P + Pattern.size(), N, N + Name.size())) return true;
    // "name.*" also matches a name without an extension, as on the original.
    const size_t L = Pattern.size();
    return L >= 2 && Pattern.compare(L - 2, 2, ".*") == 0 && Name.find('.') == std::string::npos &&
           Wildcard(P, P + L - 2, N, N + Name.size());
}

namespace {

// An open directory; closed with the last reference.
struct TDir {
    DIR* Handle = nullptr;
    explicit TDir(const std::string& Dir) : Handle(opendir(Dir.empty() ? "." : Dir.c_str())) {}
    ~TDir() {
        if (Handle) closedir(Handle);
    }
    TDir(const TDir&) = delete;
    TDir& operator=(const TDir&) = delete;
};

struct TRawEntry {
    std::string Name;
    int Attr;  // without faReadOnly, which needs a stat
};

// Classifies by d_type; symbolic links and unknown types are stat'ed.
int EntryAttr(DIR* Handle, const dirent* E) {
    switch (E->d_type) {
        case DT_DIR:
            return faDirectory;
        case DT_REG:
            return 0;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat St;
            if (fstatat(dirfd(Handle), E->d_name, &St, 0) != 0) return faSysFile;  // a dangling link
            return ModeAttr(St.st_mode) & ~faReadOnly;
        }
        default:
            return faSysFile;
    }
}

bool ByName(const TRawEntry& A, const TRawEntry& B) { return A.Name < B.Name; }

}  // namespace

struct TSearchState {
    TDir Dir;
    std::vector<TRawEntry> Entries;
    size_t Next = 0;
    explicit TSearchState(const std::string& DirName) : Dir(DirName) {}
};

namespace {

int FillRec(TSearchRec& F) {
    TSearchState& S = *F.State;
    if (S.Next >= S.Entries.size()) return 18;
    const TRawEntry& E = S.Entries[S.Next++];
    F.Name = E.Name;
    F.Attr = E.Attr;
    F.Size = 0;
    F.Time = 0;
    struct stat St;
    if (fstatat(dirfd(S.Dir.Handle), E.Name.c_str(), &St, 0) == 0) {
        F.Attr |= ModeAttr(St.st_mode) & faReadOnly;
        F.Size = S_ISDIR(St.st_mode) ? 0 : int64_t(St.st_size);
        F.Time = int64_t(St.st_mtime);
    }
    return 0;
}

}  // namespace

int FindFirst(const std::string& Path, int Attr, TSearchRec& F) {
    FindClose(F);
    const std::string Pattern = ExtractFileName(Path);
    auto State = std::make_shared<TSearchState>(ExtractFilePath(Path));
    if (!State->Dir.Handle) return 3;
    if (Pattern.empty()) return 2;
    const int Excluded = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    while (const dirent* E = readdir(State->Dir.Handle)) {
        std::string Name = E->d_name;
        if (!MatchesMask(Name, Pattern)) continue;
        int EAttr = EntryAttr(State->Dir.Handle, E) | (IsHiddenName(Name) ? faHidden : 0);
        if (EAttr & Excluded) continue;
        State->Entries.push_back({std::move(Name), EAttr});
    }
    std::sort(State->Entries.begin(), State->Entries.end(), ByName);
    F.State = std::move(State);
    if (FillRec(F) != 0) {
        FindClose(F);
        return 2;
    }
    return 0;
}

int FindNext(TSearchRec& F) { return F.State ? FillRec(F) : 18; }

void FindClose(TSearchRec& F) { F.State.reset(); }

bool ListDirectory(const std::string& Dir, std::vector<TDirEntry>& Out) {
    Out.clear();
    TDir D(Dir);
    if (!D.Handle) return false;
    while (const dirent* E = readdir(D.Handle)) {
        const char* N = E->d_name;
        if (N[0] == '.' && (N[1] == 0 || (N[1] == '.' && N[2] == 0))) continue;
        TDirEntry Entry;
        Entry.Name = N;
        Entry.IsDirectory = EntryAttr(D.Handle, E) & faDirectory;
        Entry.IsHidden = N[0] == '.';
        Out.push_back(std::move(Entry));
    }
    std::sort(Out.begin(), Out.end(), [](const TDirEntry& A, const TDirEntry& B) { return A.Name < B.Name; });
    return true;
}
