// File names, attributes and file search of SysUtils.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/DirectoryReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <string_view>

// ---- File names and paths -------------------------------------------------

namespace {

// Splits and rewrites path strings, and asks the system about the files they name. The splitting
// functions all rest on the index where the name part begins, just past the last '/' or 0 without
// one, so path plus name always gives back the input. They work on the text alone, while the
// attribute functions go through stat and therefore describe a link's target, not the link. Mask
// matching is also pure text work, with letter case folded by UpCase.
size_t NameStart(const std::string& FileName) {
    size_t Slash = FileName.rfind(PathDelim);
    return Slash == std::string::npos ? 0 : Slash + 1;
}

}  // namespace

std::string ExtractFileName(const std::string& FileName) { return FileName.substr(NameStart(FileName)); }

std::string ExtractFilePath(const std::string& FileName) { return FileName.substr(0, NameStart(FileName)); }

std::string ExtractFileDir(const std::string& FileName) {
    size_t N = NameStart(FileName);
    // "/a/b" has N = 3 and gives "/a"; "/a" has N = 1 and keeps "/".
    if (N > 1) --N;  // drop the delimiter, but keep the root's
    return FileName.substr(0, N);
}

namespace {

size_t ExtStart(const std::string& FileName) {
    size_t Dot = FileName.rfind('.');
    // A dot in a folder name is no extension: in "/a.b/c" the dot is at 2 but the name starts at
    // 5.
    if (Dot == std::string::npos || Dot < NameStart(FileName)) return std::string::npos;
    return Dot;
}

}  // namespace

std::string ExtractFileExt(const std::string& FileName) {
    size_t Dot = ExtStart(FileName);
    return Dot == std::string::npos ? std::string() : FileName.substr(Dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
    // Without an extension ExtStart gives npos, so substr keeps the whole name and Extension is
    // appended.
    return FileName.substr(0, ExtStart(FileName)) + Extension;
}

std::string GetCurrentDir() {
    std::string Buffer(PATH_MAX, '\0');
    while (!getcwd(Buffer.data(), Buffer.size())) {
        // Only ERANGE means the buffer is too small; any other failure would repeat forever, so it
        // answers "".
        if (errno != ERANGE) return std::string();
        Buffer.resize(Buffer.size() * 2);
    }
    Buffer.resize(std::char_traits<char>::length(Buffer.c_str()));
    return Buffer;
}

std::string ExecutableFileName() {
    char Buffer[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer);
    // readlink writes no final NUL, so the length has to come from its result.
    return Length > 0 ? std::string(Buffer, size_t(Length)) : std::string();
}

// "/a/./b/../c/" grows as "/a", "/a/b", "/a", "/a/c" and ends as "/a/c/". An empty name stays
// empty rather than becoming the current directory.
std::string ExpandFileName(const std::string& FileName) {
    if (FileName.empty()) return FileName;
    const std::string Full = FileName[0] == PathDelim ? FileName : GetCurrentDir() + PathDelim + FileName;
    // Built in place, a part at a time: a library path of thousands of folders is expanded at
    // every scan's start.
    std::string R;
    R.reserve(Full.size() + 1);
    for (size_t From = 0; From <= Full.size();) {
        size_t To = Full.find(PathDelim, From);
        if (To == std::string::npos) To = Full.size();
        const std::string_view Part(Full.data() + From, To - From);
        if (Part == "..") {
            // R is either empty or starts with '/', so rfind always finds one; ".." at the root
            // stays there.
            if (!R.empty()) R.erase(R.rfind(PathDelim));
        } else if (!Part.empty() && Part != ".") {
            R += PathDelim;
            R += Part;
        }
        From = To + 1;
    }
    // Parts are added without a trailing delimiter, so the root, left empty by the loop, gets its
    // '/' here.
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
           (TDirectoryReader::IsHiddenName(ExtractFileName(ExcludeTrailingPathDelimiter(FileName))) ? faHidden : 0);
}

int FileSetAttr(const std::string& FileName, int Attr) {
    struct stat St;
    if (stat(FileName.c_str(), &St) != 0) return errno;
    mode_t Mode = St.st_mode & 07777;
    // Changes the owner's write bit alone: 0664 becomes 0464 and back. The other permission bits
    // survive.
    Mode = (Attr & faReadOnly) ? (Mode & ~S_IWUSR) : (Mode | S_IWUSR);
    return chmod(FileName.c_str(), Mode) == 0 ? 0 : errno;
}

bool FileIsReadOnly(const std::string& FileName) {
    int Attr = FileGetAttr(FileName);
    // The -1 of a failed call has every bit set, so it must be ruled out before testing
    // faReadOnly.
    return Attr != -1 && (Attr & faReadOnly);
}

bool SameFile(const std::string& A, const std::string& B) {
    struct stat StA, StB;
    if (stat(A.c_str(), &StA) != 0 || stat(B.c_str(), &StB) != 0) return A == B;
    return StA.st_dev == StB.st_dev && StA.st_ino == StB.st_ino;
}

bool DeleteFile(const std::string& FileName) {
    struct stat St;
    // lstat, so that a link is removed itself, whatever its target is, even a directory or
    // nothing.
    if (lstat(FileName.c_str(), &St) != 0 || S_ISDIR(St.st_mode)) return false;
    if (!S_ISLNK(St.st_mode) && !(St.st_mode & S_IWUSR)) {
        // No system call has failed at this point, so errno is set by hand to give the reason.
        errno = EACCES;
        return false;
    }
    return unlink(FileName.c_str()) == 0;
}

// ---- File search ----------------------------------------------------------

namespace {

// Matches greedily and, on a mismatch, goes back to the last '*' and lets it take one more
// character. Earlier stars need no retry, since the last one can absorb whatever they would. With
// "*.pas" on "a.b.pas" the first dot matches, 'p' fails on 'b', and the star grows to "a.b" before
// the rest fits.
bool Wildcard(const char* P, const char* PEnd, const char* N, const char* NEnd) {
    const char* Star = nullptr;  // the last '*' seen and where its match ended
    const char* StarN = nullptr;
    while (N != NEnd) {
        // A '*' in the pattern is kept out of the literal comparison, or it would match just a '*'
        // in the name.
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
    // The name is used up; anything left in the pattern besides stars still needs a character.
    return P == PEnd;
}

}  // namespace

bool MatchesMask(const std::string& Name, const std::string& Pattern) {
    const char* P = Pattern.data();
    const char* N = Name.data();
    if (Wildcard(P, P + Pattern.size(), N, N + Name.size())) return true;
    // "name.*" also matches a name without an extension, as on the original.
    const size_t L = Pattern.size();
    // "*.*" on "makefile" is retried as "*" and matches; a name with a dot gets no second try.
    return L >= 2 && Pattern.compare(L - 2, 2, ".*") == 0 && Name.find('.') == std::string::npos &&
           Wildcard(P, P + L - 2, N, N + Name.size());
}
