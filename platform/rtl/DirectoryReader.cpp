#include "platform/rtl/DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Large enough that a directory of thousands of entries takes few system calls.
constexpr size_t BufferSize = 64 * 1024;
// How many entries are sorted, or merged, between two stop checks.
constexpr size_t SortChunk = 4096;

// Closes the descriptor on every way out.
struct TFd {
    int Fd;
    ~TFd() {
        if (Fd >= 0) close(Fd);
    }
};

bool IsDot(const char* N) { return N[0] == '.' && (N[1] == 0 || (N[1] == '.' && N[2] == 0)); }

}  // namespace

TDirectoryReader::TDirectoryReader() = default;
TDirectoryReader::~TDirectoryReader() = default;
TDirectoryReader::TDirectoryReader(TDirectoryReader&&) noexcept = default;
TDirectoryReader& TDirectoryReader::operator=(TDirectoryReader&&) noexcept = default;

void TDirectoryReader::Clear() {
    FDevice = 0;
    FInode = 0;
    FNames.clear();
    FItems.clear();
}

bool TDirectoryReader::Read(const std::string& Dir, const TStop& Stop) {
    Clear();
    TFd Fd{open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (Fd.Fd < 0) return false;
    struct stat St;
    if (fstat(Fd.Fd, &St) != 0 || !ReadEntries(Fd.Fd, Stop) || !Sort(Stop)) {
        Clear();
        return false;
    }
    // The identity is stored only once every step has succeeded, so a failed read leaves it at
    // zero.
    FDevice = St.st_dev;
    FInode = St.st_ino;
    return true;
}

bool TDirectoryReader::ReadEntries(int Fd, const TStop& Stop) {
    // One buffer a thread, kept from one read to the next.
    thread_local std::vector<char> Buffer(BufferSize);
    for (;;) {
        const ssize_t Got = getdents64(Fd, Buffer.data(), Buffer.size());
        if (Got < 0) return false;  // unreadable: nothing listed
        if (Got == 0) return true;
        for (ssize_t At = 0; At < Got;) {
            const auto* E = reinterpret_cast<const dirent64*>(Buffer.data() + At);
            At += E->d_reclen;
            const char* N = E->d_name;
            uint8_t Flags = 0;
            if (IsDot(N))
                Flags = DotFlag | DirectoryFlag;
            else if (IsHiddenName(N))
                Flags = HiddenFlag;
            if (!(Flags & DotFlag)) {
                unsigned char Type = E->d_type;
                if (Type == DT_LNK || Type == DT_UNKNOWN) {
                    // What the link points to; a dangling one is a system entry.
                    struct stat St;
                    Type = fstatat(Fd, N, &St, 0) != 0 ? DT_UNKNOWN
                           : S_ISDIR(St.st_mode)       ? DT_DIR
                           : S_ISREG(St.st_mode)       ? DT_REG
                                                       : DT_UNKNOWN;
                }
                if (Type == DT_DIR)
                    Flags |= DirectoryFlag;
                else if (Type != DT_REG)
                    Flags |= SystemFlag;
            }
            const size_t Length = std::strlen(N);
            FItems.push_back(TItem{uint32_t(FNames.size()), uint16_t(Length), Flags});
            FNames.append(N, Length);
        }
        if (Stop && Stop()) return false;
    }
}

// Sorted in chunks, then merged pass by pass, each merge in pieces of a few
// thousand entries, so that a stop is seen within a few thousand steps even
// in a directory of a million entries.
bool TDirectoryReader::Sort(const TStop& Stop) {
    const auto Less = [this](const TItem& A, const TItem& B) {
        return std::string_view(FNames).substr(A.Offset, A.Length) <
               std::string_view(FNames).substr(B.Offset, B.Length);
    };
    const size_t N = FItems.size();
    for (size_t From = 0; From < N; From += SortChunk) {
        if (From > 0 && Stop && Stop()) return false;
        std::sort(FItems.begin() + std::ptrdiff_t(From), FItems.begin() + std::ptrdiff_t(std::min(N, From + SortChunk)),
                  Less);
    }
    if (N <= SortChunk) return true;
    std::vector<TItem> Merged(N);
    for (size_t Width = SortChunk; Width < N; Width *= 2) {
        for (size_t Left = 0; Left < N; Left += 2 * Width) {
            const TItem* const A = FItems.data() + Left;
            const size_t NA = std::min(N, Left + Width) - Left, NB = std::min(N, Left + 2 * Width) - Left - NA;
            const TItem* const B = A + NA;
            // How many of the first K merged come from A: the entries of A
            // that fewer than K - I entries of B go before, B's going first
            // only where they are less, as std::merge takes them.
            const auto FromA = [&](size_t K) {
                size_t Low = K > NB ? K - NB : 0, High = std::min(K, NA);
                while (Low < High) {
                    const size_t I = (Low + High) / 2;
                    if (K - I - 1 < NB && Less(B[K - I - 1], A[I]))
                        High = I;
                    else
                        Low = I + 1;
                }
                return Low;
            };
            size_t I = 0;
            for (size_t K = 0; K < NA + NB;) {
                if (K > 0 && Stop && Stop()) return false;
                const size_t NextK = std::min(NA + NB, K + SortChunk), NextI = FromA(NextK);
                std::merge(A + I, A + NextI, B + (K - I), B + (NextK - NextI),
                           Merged.begin() + std::ptrdiff_t(Left + K), Less);
                K = NextK;
                I = NextI;
            }
        }
        FItems.swap(Merged);
    }
    return true;
}
