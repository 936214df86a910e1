#include "finder/uUnitCatalogue.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <stdexcept>

namespace {

// 8 bytes from From on, big-endian and padded with zeros, so that keys
// compare as the bytes do; no name holds a NUL.
uint64_t KeyOf(std::string_view Upper, size_t From) {
    uint64_t Key = 0;
    for (size_t I = From; I < From + 8; ++I) Key = (Key << 8) | (I < Upper.size() ? uint8_t(Upper[I]) : 0);
    return Key;
}

struct TKey {
    uint64_t Parts[2];
    explicit TKey(std::string_view Upper) : Parts{KeyOf(Upper, 0), KeyOf(Upper, 8)} {}
};

std::string FoldedCopy(std::string_view Text) {
    std::string Upper(Text);
    for (char& C : Upper) C = UpCase(C);
    return Upper;
}

template <class T>
size_t Bytes(const std::vector<T>& V) {
    return V.capacity() * sizeof(T);
}

}  // namespace

std::string_view TUnitCatalogue::UpperName(uint32_t Entry) const {
    const TEntry& E = FEntries[Entry];
    return std::string_view(FUpper).substr(FUpperAt[Entry], E.NameLength);
}

int TUnitCatalogue::Compare(uint32_t A, std::string_view UpperB, const uint64_t* KeyB) const {
    const uint64_t* KeyA = FEntries[A].Key;
    if (KeyA[0] != KeyB[0]) return KeyA[0] < KeyB[0] ? -1 : 1;
    if (KeyA[1] != KeyB[1]) return KeyA[1] < KeyB[1] ? -1 : 1;
    const std::string_view NameA = UpperName(A);
    if (NameA.size() <= 16 && UpperB.size() <= 16) return 0;  // the keys held all of both
    return NameA.substr(std::min<size_t>(16, NameA.size())).compare(UpperB.substr(std::min<size_t>(16, UpperB.size())));
}

bool TUnitCatalogue::Less(uint32_t A, uint32_t B) const { return Compare(A, UpperName(B), FEntries[B].Key) < 0; }

TUnitCatalogue::TPlace TUnitCatalogue::Find(std::string_view Upper) const {
    if (FRuns.empty()) return TPlace{0, 0, false};
    const TKey Key(Upper);
    const auto Below = [&](uint32_t E) { return Compare(E, Upper, Key.Parts) < 0; };
    // The first run whose last name is not below this one, else the last run.
    auto Run = std::partition_point(FRuns.begin(), FRuns.end(),
                                    [&](const std::vector<uint32_t>& R) { return Below(R.back()); });
    if (Run == FRuns.end()) --Run;
    auto At = std::partition_point(Run->begin(), Run->end(), Below);
    return TPlace{size_t(Run - FRuns.begin()), size_t(At - Run->begin()),
                  At != Run->end() && Compare(*At, Upper, Key.Parts) == 0};
}

void TUnitCatalogue::Insert(const TPlace& Place, uint32_t Entry) {
    if (FRuns.empty()) {
        FRuns.emplace_back().reserve(RunCapacity + 1);
        FRuns.back().push_back(Entry);
        return;
    }
    std::vector<uint32_t>& Run = FRuns[Place.Run];
    Run.insert(Run.begin() + std::ptrdiff_t(Place.At), Entry);
    if (Run.size() > RunCapacity) {
        std::vector<uint32_t> Upper;
        Upper.reserve(RunCapacity + 1);
        Upper.assign(Run.begin() + RunCapacity / 2, Run.end());
        Run.resize(RunCapacity / 2);
        FRuns.insert(FRuns.begin() + std::ptrdiff_t(Place.Run) + 1, std::move(Upper));
    }
}

bool TUnitCatalogue::Add(std::string_view FileName, std::string_view Dir, bool KeepExtension) {
    std::string_view Name = FileName;
    if (!KeepExtension) {
        const size_t Dot = FileName.rfind('.');
        if (Dot != std::string_view::npos) Name = FileName.substr(0, Dot);
    }
    if (FileName.size() > UINT16_MAX || FUpper.size() + Name.size() + 1 > UINT32_MAX ||
        FText.size() + FileName.size() > UINT32_MAX)
        throw std::length_error("The unit catalogue is full");

    // The upper-case name goes in place first; a duplicate takes it back out.
    const size_t UpperAt = FUpper.size();
    FUpper.resize(UpperAt + Name.size() + 1);
    std::transform(Name.begin(), Name.end(), FUpper.begin() + UpperAt, UpCase);
    FUpper.back() = '\0';
    const std::string_view Upper = std::string_view(FUpper).substr(UpperAt, Name.size());

    const TPlace Place = Find(Upper);
    if (Place.Found) {
        FUpper.resize(UpperAt);
        return false;
    }

    if (FDirs.empty() || FDirs.back() != Dir) FDirs.emplace_back(Dir);
    const uint32_t Entry = uint32_t(FEntries.size());
    const TKey Key(Upper);
    FEntries.push_back(TEntry{uint32_t(FText.size()),
                              uint32_t(FDirs.size() - 1),
                              uint16_t(FileName.size()),
                              uint16_t(Name.size()),
                              {Key.Parts[0], Key.Parts[1]}});
    FUpperAt.push_back(uint32_t(UpperAt));
    FText.append(FileName);
    Insert(Place, Entry);
    return true;
}

void TUnitCatalogue::Clear() {
    // Swapped out rather than cleared, so that a new scan starts small again.
    std::vector<TEntry>().swap(FEntries);
    std::string().swap(FText);
    std::string().swap(FUpper);
    std::vector<uint32_t>().swap(FUpperAt);
    std::vector<std::string>().swap(FDirs);
    std::vector<std::vector<uint32_t>>().swap(FRuns);
    std::vector<uint64_t>().swap(FHits);
}

int TUnitCatalogue::IndexOf(std::string_view Name) const {
    const TPlace Place = Find(FoldedCopy(Name));
    return Place.Found ? int(FRuns[Place.Run][Place.At]) : -1;
}

std::string_view TUnitCatalogue::UnitName(int Entry) const {
    const TEntry& E = FEntries[size_t(Entry)];
    return std::string_view(FText).substr(E.Text, E.NameLength);
}

std::string TUnitCatalogue::UnitPath(int Entry) const {
    const TEntry& E = FEntries[size_t(Entry)];
    std::string Path = FDirs[E.Dir];
    Path.append(FText, E.Text, E.FileLength);
    return Path;
}

std::vector<int> TUnitCatalogue::SortedEntries() const {
    std::vector<int> Sorted;
    Sorted.reserve(FEntries.size());
    for (const std::vector<uint32_t>& Run : FRuns) Sorted.insert(Sorted.end(), Run.begin(), Run.end());
    return Sorted;
}

size_t TUnitCatalogue::NextName(size_t Entry) const {
    return Entry + 1 < FUpperAt.size() ? FUpperAt[Entry + 1] : FUpper.size();
}

size_t TUnitCatalogue::EntryHolding(size_t Offset, size_t From) const {
    // A galloping search forward: hits come in order, mostly close together.
    const size_t N = FEntries.size();
    size_t Entry = From;
    size_t Step = 1;
    while (Entry + Step < N && FUpperAt[Entry + Step] <= Offset) {
        Entry += Step;
        Step <<= 1;
    }
    while (Step > 1) {
        Step >>= 1;
        if (Entry + Step < N && FUpperAt[Entry + Step] <= Offset) Entry += Step;
    }
    return Entry;
}

// A letter by memchr over all upper-case names; each hit marks its entry and
// the search goes on after that entry's NUL.
size_t TUnitCatalogue::MarkLetter(char Letter) const {
    const char* const Base = FUpper.data();
    const char* const End = Base + FUpper.size();
    size_t HitCount = 0;
    size_t Entry = 0;
    for (const char* From = Base; From < End && Entry < FEntries.size(); ++Entry) {
        const char* Hit = static_cast<const char*>(std::memchr(From, Letter, size_t(End - From)));
        if (!Hit) break;
        Entry = EntryHolding(size_t(Hit - Base), Entry);
        FHits[Entry >> 6] |= uint64_t(1) << (Entry & 63);
        ++HitCount;
        From = Base + NextName(Entry);
    }
    return HitCount;
}

// A text of two letters or more, 16 bytes at a time: a candidate is where the
// text's first and last letters stand at the right distance, then checked in
// full. A hit marks its entry and the search goes on after that entry's NUL;
// no match spans two names, since the text holds no NUL.
size_t TUnitCatalogue::MarkText(const std::string& U) const {
    const char* const Base = FUpper.data();
    const size_t Size = FUpper.size();
    const size_t M = U.size();
    size_t HitCount = 0;
    size_t Entry = 0;  // no hit lies in an entry before this one
    size_t Pos = 0;
    // Marks the entry holding the hit at Pos and moves past that entry.
    const auto Hit = [&] {
        Entry = EntryHolding(Pos, Entry);
        FHits[Entry >> 6] |= uint64_t(1) << (Entry & 63);
        ++HitCount;
        Pos = NextName(Entry);
        ++Entry;
    };
#ifdef __SSE2__
    const __m128i First = _mm_set1_epi8(U[0]);
    const __m128i Last = _mm_set1_epi8(U[M - 1]);
    while (Pos + 16 + M - 1 <= Size) {
        const __m128i Starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Base + Pos));
        const __m128i Ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Base + Pos + M - 1));
        unsigned Candidates =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(Starts, First), _mm_cmpeq_epi8(Ends, Last))));
        const size_t Block = Pos;
        while (Candidates) {
            const unsigned Bit = unsigned(__builtin_ctz(Candidates));
            Candidates &= Candidates - 1;
            if (M > 2 && std::memcmp(Base + Block + Bit + 1, U.data() + 1, M - 2) != 0) continue;
            Pos = Block + Bit;
            Hit();
            break;
        }
        if (Pos == Block) Pos += 16;
    }
#endif
    while (Pos + M <= Size) {
        if (Base[Pos] == U[0] && std::memcmp(Base + Pos, U.data(), M) == 0)
            Hit();
        else
            ++Pos;
    }
    return HitCount;
}

void TUnitCatalogue::Filter(std::string_view Text, std::vector<uint32_t>& Entries) const {
    Entries.clear();
    const size_t N = FEntries.size();
    if (Text.empty() || N == 0 || Text.find('\0') != std::string_view::npos) return;
    const std::string U = FoldedCopy(Text);

    FHits.assign((N + 63) / 64, 0);
    const size_t HitCount = U.size() == 1 ? MarkLetter(U[0]) : MarkText(U);
    if (HitCount == 0) return;

    // Few hits sort faster by themselves than a walk through the whole order.
    if (HitCount * 32 < N) {
        for (size_t Word = 0; Word < FHits.size(); ++Word)
            for (uint64_t Bits = FHits[Word]; Bits; Bits &= Bits - 1)
                Entries.push_back(uint32_t(Word * 64 + size_t(__builtin_ctzll(Bits))));
        std::sort(Entries.begin(), Entries.end(), [this](uint32_t A, uint32_t B) { return Less(A, B); });
        return;
    }
    for (const std::vector<uint32_t>& Run : FRuns)
        for (uint32_t E : Run)
            if ((FHits[E >> 6] >> (E & 63)) & 1) Entries.push_back(E);
}

int TUnitCatalogue::IndexOfPrefix(const std::vector<uint32_t>& Entries, std::string_view Text) const {
    // Names that begin with a text follow each other in the collation, from the
    // first one not below the text.
    const std::string U = FoldedCopy(Text);
    const TKey Key(U);
    auto At =
        std::partition_point(Entries.begin(), Entries.end(), [&](uint32_t E) { return Compare(E, U, Key.Parts) < 0; });
    if (At == Entries.end() || UpperName(*At).substr(0, U.size()) != U) return -1;
    return int(At - Entries.begin());
}

size_t TUnitCatalogue::MemoryUsed() const {
    size_t Total =
        Bytes(FEntries) + FText.capacity() + FUpper.capacity() + Bytes(FUpperAt) + Bytes(FRuns) + Bytes(FHits);
    for (const std::string& Dir : FDirs) Total += sizeof(Dir) + (Dir.capacity() > 15 ? Dir.capacity() : 0);
    for (const std::vector<uint32_t>& Run : FRuns) Total += Bytes(Run);
    return Total;
}
