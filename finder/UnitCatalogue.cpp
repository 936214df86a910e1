#include "finder/UnitCatalogue.h"

#include "finder/Collation.h"
#include "finder/TextScan.h"
#include "platform/rtl/ThreadPool.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Runs Do when the scope ends, however it ends.
template <class F>
struct TAtExit {
    F Do;
    ~TAtExit() { Do(); }
};

template <class T>
size_t Bytes(const std::vector<T>& V) {
    return V.capacity() * sizeof(T);
}
template <class T>
size_t Bytes(const std::vector<T, THugePages<T>>& V) {
    return THugePages<T>::Held(V.size() * sizeof(T), V.capacity() * sizeof(T));
}

}  // namespace

bool& TUnitCatalogue::UseAvx2() { return TTextScan::UseAvx2(); }

// ---- Order -------------------------------------------------------------------

std::string_view TUnitCatalogue::NameOf(uint32_t Entry) const {
    const TEntry& E = FEntries[Entry];
    return std::string_view(FText).substr(E.Text, E.NameLength);
}

TUnitCatalogue::TSlot TUnitCatalogue::SlotOf(std::string_view Upper, size_t Skip, uint32_t Entry) {
    return TSlot{TCollation::Key(Upper, Skip, 8), uint32_t(TCollation::Key(Upper, Skip + 8, 4)), Entry};
}

void TUnitCatalogue::SetLast(size_t Order, std::string_view Upper, uint32_t Entry) {
    FLast[Order] = SlotOf(Upper, 0, Entry);
    FLastMore[FOrder[Order]] = SlotOf(Upper, 12, Entry);
}

inline int TUnitCatalogue::Compare(const TSlot& A, const TSlot& B, std::string_view UpperB, size_t Skip) const {
    if (A.Key0 != B.Key0) return A.Key0 < B.Key0 ? -1 : 1;
    if (A.Key1 != B.Key1) return A.Key1 < B.Key1 ? -1 : 1;
    // Equal keys that end in a NUL end both names: no name holds one.
    if ((A.Key1 & 0xFF) == 0) return 0;
    return TCollation::Compare(NameOf(A.Entry), UpperB, Skip + 12);
}

TUnitCatalogue::TPlace TUnitCatalogue::Find(std::string_view Upper) const {
    if (FOrder.empty()) return TPlace{0, 0, false};
    const TSought Name = SoughtOf(Upper);
    return FindIn(RunFor(Name), Name.Key, Upper);
}

bool TUnitCatalogue::LastBelow(size_t Order, const TSought& Name) const {
    const TSlot& Last = FLast[Order];
    if (Last.Key0 != Name.Key.Key0) return Last.Key0 < Name.Key.Key0;
    if (Last.Key1 != Name.Key.Key1) return Last.Key1 < Name.Key.Key1;
    return (Last.Key1 & 0xFF) != 0 && Compare(FLastMore[FOrder[Order]], Name.More, Name.Upper, 12) < 0;
}

TUnitCatalogue::TSought TUnitCatalogue::SoughtOf(std::string_view Upper) {
    return TSought{SlotOf(Upper, 0, 0), SlotOf(Upper, 12, 0), Upper};
}

size_t TUnitCatalogue::RunFor(const TSought& Name) const {
    // The first run whose last name is not below this one, else the last run.
    const size_t Order =
        size_t(std::partition_point(FLast.begin(), FLast.end(),
                                    [&](const TSlot& Last) { return LastBelow(size_t(&Last - FLast.data()), Name); }) -
               FLast.begin());
    return Order == FLast.size() ? Order - 1 : Order;
}

TUnitCatalogue::TStretch TUnitCatalogue::StretchIn(size_t Order, const TSlot& Key, std::string_view Upper) const {
    // The name lies between the run's bounds, so it begins with the bytes its keys skip.
    const uint32_t Id = FOrder[Order];
    const TRun& Run = FRuns[Id];
    const TSlot* const Slots = SlotsOf(Id);
    const TSlot RunKey = Run.Skip ? SlotOf(Upper, Run.Skip, 0) : Key;
    // The guides below the name's first key, and those not above it, bound
    // the stretch of slots where it is or would go.
    const size_t Size = Run.Size;
    size_t Below = 0, NotAbove = 0;
    for (size_t G = 0; G * GuideStep < Size; ++G) {
        Below += Run.Guides[G] < RunKey.Key0;
        NotAbove += Run.Guides[G] <= RunKey.Key0;
    }
    const TSlot* const From = Slots + (Below ? (Below - 1) * GuideStep + 1 : 0);
    const TSlot* const To = Slots + std::min(Size, NotAbove * GuideStep);
    for (const TSlot* Line = From; Line < To && Line < From + 64; Line += 4) __builtin_prefetch(Line);
    return TStretch{From, To, RunKey};
}

TUnitCatalogue::TPlace TUnitCatalogue::FindIn(size_t Order, const TSlot& Key, std::string_view Upper) const {
    const TRun& Run = FRuns[FOrder[Order]];
    const TSlot* const Slots = SlotsOf(FOrder[Order]);
    const TStretch S = StretchIn(Order, Key, Upper);
    const size_t At =
        size_t(std::partition_point(S.From, S.To,
                                    [&](const TSlot& Slot) { return Compare(Slot, S.Key, Upper, Run.Skip) < 0; }) -
               Slots);
    return TPlace{Order, At, At < Run.Size && Compare(Slots[At], S.Key, Upper, Run.Skip) == 0};
}

TUnitCatalogue::TPlace TUnitCatalogue::Locate(uint32_t Entry) const { return Find(TCollation::Folded(NameOf(Entry))); }

bool TUnitCatalogue::Advance(TPlace& Place) const {
    ++Place.At;
    while (Place.Order < FOrder.size() && Place.At >= FRuns[FOrder[Place.Order]].Size) {
        ++Place.Order;
        Place.At = 0;
    }
    return Place.Order < FOrder.size();
}

void TUnitCatalogue::Count(TRun& Run, std::string_view Name) {
    // The name's characters as a set first: a set kept in memory would make
    // every character wait on the one before. Names, folded, hold hardly any
    // character outside space to underscore, which one word holds.
    constexpr uint8_t Low = 0x20;
    static constexpr auto Above = [] {  // each byte folded, less Low
        std::array<uint8_t, 256> Table{};
        for (size_t C = 0; C < 256; ++C) Table[C] = uint8_t(TCollation::Folded(char(C)) - Low);
        return Table;
    }();
    uint64_t Seen = 0;
    uint8_t Outside = 0;
    for (const char C : Name) {
        const uint8_t At = Above[uint8_t(C)];
        Seen |= uint64_t(1) << (At & 63);
        Outside |= At & 0xC0;
    }
    if (Outside == 0) {
        // Eight counts at a time, one byte each: a count never passes 255.
        static constexpr auto Spread = [] {
            std::array<uint64_t, 256> Table{};
            for (size_t Bits = 0; Bits < 256; ++Bits)
                for (size_t B = 0; B < 8; ++B) Table[Bits] |= uint64_t((Bits >> B) & 1) << (8 * B);
            return Table;
        }();
        uint8_t* const Counts = Run.Holding.data() + Low;
        for (size_t Byte = 0; Byte < 8; ++Byte) {
            uint64_t Eight;
            std::memcpy(&Eight, Counts + 8 * Byte, 8);
            Eight += Spread[(Seen >> (8 * Byte)) & 0xFF];
            std::memcpy(Counts + 8 * Byte, &Eight, 8);
        }
        return;
    }
    uint64_t Seen0 = 0, Seen1 = 0, Seen2 = 0, Seen3 = 0;
    for (const char C : Name) {
        const uint8_t U = TCollation::Folded(C);
        const uint64_t Bit = uint64_t(1) << (U & 63);
        Seen0 |= U < 64 ? Bit : 0;
        Seen1 |= (U >> 6) == 1 ? Bit : 0;
        Seen2 |= (U >> 6) == 2 ? Bit : 0;
        Seen3 |= (U >> 6) == 3 ? Bit : 0;
    }
    const uint64_t Words[4] = {Seen0, Seen1, Seen2, Seen3};
    for (size_t W = 0; W < 4; ++W)
        for (uint64_t Bits = Words[W]; Bits; Bits &= Bits - 1) ++Run.Holding[W * 64 + size_t(__builtin_ctzll(Bits))];
}

void TUnitCatalogue::Insert(const TPlace& Place, std::string_view Upper, uint32_t Entry) {
    if (FOrder.empty()) {
        FRuns.emplace_back();
        FSlots.resize(RunSlots);
        FOrder.push_back(0);
        FLast.emplace_back();
        FLastMore.emplace_back();
        SetLast(0, Upper, Entry);
    }
    const uint32_t Id = FOrder[Place.Order];
    TRun& Run = FRuns[Id];
    TSlot* const Slots = SlotsOf(Id);
    std::memmove(Slots + Place.At + 1, Slots + Place.At, (Run.Size - Place.At) * sizeof(TSlot));
    Slots[Place.At] = SlotOf(Upper, Run.Skip, Entry);
    ++Run.Size;
    Guide(Id, Place.At);
    FRunOf[Entry] = Id;
    Count(Run, Upper);
    // Only the last run grows at its end, and it skips nothing.
    if (Place.At + 1 == Run.Size) SetLast(Place.Order, Upper, Entry);
}

void TUnitCatalogue::Guide(uint32_t Run, size_t At) {
    const TSlot* const Slots = SlotsOf(Run);
    for (size_t G = (At + GuideStep - 1) / GuideStep; G * GuideStep < FRuns[Run].Size; ++G)
        FRuns[Run].Guides[G] = Slots[G * GuideStep].Key0;
}

uint32_t TUnitCatalogue::NewRuns(size_t Count) {
    const uint32_t First = uint32_t(FRuns.size());
    FRuns.resize(First + Count);
    FSlots.resize(FRuns.size() * RunSlots);
    FLastMore.resize(FRuns.size());
    return First;
}

TUnitCatalogue::TSlot TUnitCatalogue::SplitRun(size_t Order, uint32_t UpperId) {
    const uint32_t Id = FOrder[Order];
    TRun &Lower = FRuns[Id], &Upper = FRuns[UpperId];
    const size_t Half = Lower.Size / 2;
    Upper.Size = uint16_t(Lower.Size - Half);
    Lower.Size = uint16_t(Half);
    TSlot* const Moved = SlotsOf(UpperId);
    std::memcpy(Moved, SlotsOf(Id) + Half, Upper.Size * sizeof(TSlot));
    // The upper half's names lie above the lower half's last, up to the run's
    // last, and begin with what those two share; a last run's names go on
    // without a bound. The lower half keeps its skip, which its names share still.
    const uint32_t LowerLastEntry = SlotsOf(Id)[Half - 1].Entry;
    const std::string_view LowerLast = NameOf(LowerLastEntry);
    if (Order + 1 < FOrder.size()) {
        const std::string_view Last = NameOf(FLast[Order].Entry);
        Upper.Skip = uint16_t(TCollation::Shared(LowerLast, Last));
    }
    // The moved names are read anyway, to count their characters, so their
    // keys are made again after the new skip. Their text is scattered over
    // the catalogue: all of it is fetched first, their entries and then the
    // text, so that the waits overlap.
    for (size_t I = 0; I < Upper.Size; ++I) {
        __builtin_prefetch(&FEntries[Moved[I].Entry]);
        __builtin_prefetch(&FRunOf[Moved[I].Entry], 1);
    }
    for (size_t I = 0; I < Upper.Size; ++I) __builtin_prefetch(FText.data() + FEntries[Moved[I].Entry].Text);
    for (size_t I = 0; I < Upper.Size; ++I) {
        const std::string_view Name = NameOf(Moved[I].Entry);
        Count(Upper, Name);
        Moved[I] = SlotOf(Name, Upper.Skip, Moved[I].Entry);
        FRunOf[Moved[I].Entry] = UpperId;
    }
    Guide(UpperId, 0);
    for (size_t C = 0; C < Lower.Holding.size(); ++C) Lower.Holding[C] = uint8_t(Lower.Holding[C] - Upper.Holding[C]);
    FLastMore[UpperId] = FLastMore[Id];
    FLastMore[Id] = SlotOf(LowerLast, 12, LowerLastEntry);
    return SlotOf(LowerLast, 0, LowerLastEntry);
}

void TUnitCatalogue::Split(size_t Order) {
    const uint32_t UpperId = NewRuns(1);
    const TSlot LowerLast = SplitRun(Order, UpperId);
    FOrder.insert(FOrder.begin() + std::ptrdiff_t(Order) + 1, UpperId);
    FLast.insert(FLast.begin() + std::ptrdiff_t(Order) + 1, FLast[Order]);
    FLast[Order] = LowerLast;
    // The names still waiting to be placed had their runs found before the split.
    for (size_t I = FPlacing + 1; I < FWaitingRuns.size(); ++I)
        if (FWaitingRuns[I] > Order || (FWaitingRuns[I] == Order && LastBelow(Order, FSought[I]))) ++FWaitingRuns[I];
}

void TUnitCatalogue::SplitAll(size_t Takers) {
    // All memory is had first, so that nothing fails between splitting the
    // runs and putting their halves in order.
    const size_t K = FSplits.size(), R = FOrder.size();
    if (K == 0) return;
    const uint32_t First = NewRuns(K);
    FOrder.reserve(R + K);
    FLast.reserve(R + K);
    FSplitLasts.resize(K);
    TThreadPool::Shared().ForEachPart(
        K, Takers, [&](size_t J, size_t) { FSplitLasts[J] = SplitRun(FSplits[J], First + uint32_t(J)); });
    FOrder.resize(R + K);
    FLast.resize(R + K);
    // From the last run split down, the runs after it move on by one place
    // for each split at or before it.
    size_t End = R;
    for (size_t J = K; J-- > 0;) {
        const size_t At = FSplits[J];
        std::memmove(&FOrder[At + J + 2], &FOrder[At + 1], (End - At - 1) * sizeof(FOrder[0]));
        std::memmove(&FLast[At + J + 2], &FLast[At + 1], (End - At - 1) * sizeof(FLast[0]));
        FOrder[At + J + 1] = First + uint32_t(J);
        FLast[At + J + 1] = FLast[At];
        FOrder[At + J] = FOrder[At];
        FLast[At + J] = FSplitLasts[J];
        End = At;
    }
}

// ---- Adding --------------------------------------------------------------------

uint32_t TUnitCatalogue::DirIndex(std::string_view Dir) {
    if (FDirs.empty() || FDirs.back() != Dir) FDirs.emplace_back(Dir);
    return uint32_t(FDirs.size() - 1);
}

void TUnitCatalogue::AddCopy(uint32_t Entry, std::string_view FileName, uint32_t Dir) {
    const TEntry& E = FEntries[Entry];
    const std::string_view Listed = std::string_view(FText).substr(E.Text, E.FileLength);
    // Another kind of file of the name (a compiled unit beside its source) is
    // no copy, nor is the listed file found again (its folder listed twice, a
    // project module in the project's folder). A copy found again is left to
    // UnitPaths, so that a name found in many folders costs no search here.
    if (!TCollation::Same(Listed, FileName) || (Listed == FileName && FDirs[E.Dir] == FDirs[Dir])) return;
    FCopies.Add(Entry, FileName, Dir);
}

void TUnitCatalogue::Add(std::string_view FileName, std::string_view Dir, bool KeepExtension) {
    std::string_view Name = FileName;
    if (!KeepExtension) {
        const size_t Dot = FileName.rfind('.');
        if (Dot != std::string_view::npos) Name = FileName.substr(0, Dot);
    }
    // Each file waiting adds its name and a NUL to the text at most, or to the copies' text.
    const size_t Waiting = FWaitingText.size() + FWaiting.size();
    if (FileName.size() > UINT16_MAX || FText.size() + Waiting + FileName.size() + 1 > UINT32_MAX ||
        FCopies.TextSize() + Waiting + FileName.size() > UINT32_MAX)
        throw std::length_error("The unit catalogue is full");
    FWaiting.push_back(
        TEntry{uint32_t(FWaitingText.size()), DirIndex(Dir), uint16_t(FileName.size()), uint16_t(Name.size())});
    FWaitingText.append(FileName);
    // A small catalogue places few at a time: the batch's buffers would
    // outweigh it, and a scan's last batch is placed by whoever reads next.
    if (FWaiting.size() >= std::clamp<size_t>(FEntries.size() / 64, MinWaiting, MaxWaiting)) PlaceWaiting();
}

void TUnitCatalogue::PlaceWaiting() {
    TCollation::Fold(FWaitingText, FWaitingUpper);
    FSought.resize(FWaiting.size());
    const size_t Takers = TThreadPool::Takers();
    if (Takers > 1 && FWaiting.size() >= PlacedTogether && FOrder.size() >= RunsTogether)
        PlaceTogether(Takers);
    else
        PlaceInTurn();
    if (VerifyEachBatch())
        if (const std::string Broken = Verify(); !Broken.empty()) throw std::logic_error(Broken);
}

bool& TUnitCatalogue::VerifyEachBatch() {
    static bool Verifying = false;
    return Verifying;
}

void TUnitCatalogue::FetchRun(size_t Order) const {
    // Its size, skip and guides, and the counts of the characters names hold most.
    const char* const Run = reinterpret_cast<const char*>(&FRuns[FOrder[Order]]);
    for (size_t Line = 0; Line < offsetof(TRun, Holding) + 0x60; Line += 64) __builtin_prefetch(Run + Line);
}

void TUnitCatalogue::FetchStretch(size_t Order, const TSought& Name, bool Moved) const {
    const TStretch S = StretchIn(Order, Name.Key, Name.Upper);
    if (!Moved) return;
    const TSlot* const End = SlotsOf(FOrder[Order]) + FRuns[FOrder[Order]].Size;
    for (const TSlot* Line = S.From + 16; Line < End; Line += 4) __builtin_prefetch(Line);
}

void TUnitCatalogue::SplitIfFull(size_t Order) {
    if (FRuns[FOrder[Order]].Size > RunCapacity) Split(Order);
}

void TUnitCatalogue::PlaceInTurn() {
    // The runs of all the names are found first. Then each name is placed
    // while the run of a name some places on is fetched, and the stretch of
    // slots of a nearer one with the slots its insertion will move. A split
    // moves the runs after it one place on, and a name of the run split goes
    // in either half.
    const size_t N = FWaiting.size();
    for (size_t I = 0; I < N; ++I) FSought[I] = SoughtOf(WaitingUpper(I));
    FWaitingRuns.clear();
    for (const TSought& Name : FSought) FWaitingRuns.push_back(FOrder.empty() ? 0 : RunFor(Name));
    FPlacing = 0;
    const TAtExit Done{[this] { DropPlaced(); }};
    for (; FPlacing < N; ++FPlacing) {
        const size_t I = FPlacing;
        if (I + Ahead < N && !FOrder.empty()) FetchRun(FWaitingRuns[I + Ahead]);
        if (I + Near < N && !FOrder.empty()) FetchStretch(FWaitingRuns[I + Near], FSought[I + Near], true);
        const TSought& Name = FSought[I];
        const TEntry& P = FWaiting[I];
        const std::string_view FileName = WaitingFile(P);
        const TPlace Place = FOrder.empty() ? TPlace{0, 0, false} : FindIn(FWaitingRuns[I], Name.Key, Name.Upper);
        if (Place.Found) {
            AddCopy(SlotAt(Place).Entry, FileName, P.Dir);
            continue;
        }
        Insert(Place, Name.Upper, NewEntry(P));
        SplitIfFull(Place.Order);
    }
}

void TUnitCatalogue::DropPlaced() {
    FWaiting.erase(FWaiting.begin(), FWaiting.begin() + std::ptrdiff_t(FPlacing));
    if (FWaiting.empty()) FWaitingText.clear();
    FWaitingRuns.clear();
}

uint32_t TUnitCatalogue::NewEntry(const TEntry& Waiting) {
    const uint32_t Entry = uint32_t(FEntries.size());
    FEntries.push_back(TEntry{uint32_t(FText.size()), Waiting.Dir, Waiting.FileLength, Waiting.NameLength});
    FText.append(WaitingFile(Waiting));
    FText.push_back('\0');
    FRunOf.push_back(0);
    return Entry;
}

void TUnitCatalogue::PlaceTogether(size_t Takers) {
    // Each name is looked for with the catalogue only read, on several
    // threads. The new ones are numbered in the order added, and go in their
    // runs on several threads too, each thread taking the runs of one part
    // of the order. A run that fills up splits after, and the names left for
    // it go in then; the copies are remembered last, in the order found.
    const size_t N = FWaiting.size();
    TThreadPool& Threads = TThreadPool::Shared();
    FWaitingRuns.resize(N);
    FWaitingEntries.resize(N);
    FWaitingKind.assign(N, TKind::Copy);
    const size_t Looked = std::max<size_t>(1, std::min(N / 64, 2 * Takers));
    Threads.ForEachPart(Looked, Takers, [&](size_t Part, size_t) {
        const size_t From = N * Part / Looked, To = N * (Part + 1) / Looked;
        for (size_t I = From; I < To; ++I) {
            FSought[I] = SoughtOf(WaitingUpper(I));
            FWaitingRuns[I] = RunFor(FSought[I]);
        }
        for (size_t I = From; I < To; ++I) {
            if (I + Ahead < To) FetchRun(FWaitingRuns[I + Ahead]);
            if (I + Near < To) FetchStretch(FWaitingRuns[I + Near], FSought[I + Near], false);
            const TPlace Place = FindIn(FWaitingRuns[I], FSought[I].Key, FSought[I].Upper);
            FWaitingEntries[I] = Place.Found ? SlotAt(Place).Entry : NoEntry;
        }
    });

    // The first file of a name new to the catalogue is listed; the others of
    // the name in this batch are its copies. All memory is had first, so that
    // nothing fails between numbering the new names and ordering them: each
    // new name may fill a run, and split one more once it goes in.
    const size_t R = FOrder.size(), Parts = std::max<size_t>(1, std::min(R / 64, 4 * Takers));
    size_t Table = 64;
    while (Table < 2 * N) Table *= 2;
    FFirstOfName.assign(Table, 0);
    const auto Room = [](auto& Array, size_t More) {
        if (Array.capacity() < Array.size() + More) Array.reserve(std::max(2 * Array.capacity(), Array.size() + More));
    };
    Room(FEntries, N);
    Room(FRunOf, N);
    Room(FText, FWaitingText.size() + N);
    Room(FRuns, 2 * N);
    Room(FSlots, 2 * N * RunSlots);
    Room(FLastMore, 2 * N);
    Room(FOrder, 2 * N);
    Room(FLast, 2 * N);
    FSplits.reserve(N);
    FSplitLasts.reserve(N);
    FPartStarts.assign(Parts + 1, 0);
    FByPart.reserve(N);
    size_t Placed = 0;
    for (size_t I = 0; I < N; ++I) {
        if (FWaitingEntries[I] != NoEntry) continue;
        const std::string_view Upper = FSought[I].Upper;
        size_t At = std::hash<std::string_view>()(Upper) & (Table - 1);
        while (FFirstOfName[At] != 0 && FSought[FFirstOfName[At] - 1].Upper != Upper) At = (At + 1) & (Table - 1);
        if (FFirstOfName[At] != 0) {
            FWaitingEntries[I] = FWaitingEntries[FFirstOfName[At] - 1];
            continue;
        }
        FFirstOfName[At] = uint32_t(I + 1);
        FWaitingEntries[I] = NewEntry(FWaiting[I]);
        FWaitingKind[I] = TKind::New;
        ++Placed;
    }

    // The new names by part of the order, each part in the order added.
    for (size_t I = 0; I < N; ++I)
        if (FWaitingKind[I] == TKind::New) ++FPartStarts[FWaitingRuns[I] * Parts / R + 1];
    for (size_t P = 0; P < Parts; ++P) FPartStarts[P + 1] += FPartStarts[P];
    FByPart.resize(Placed);
    {
        std::vector<uint32_t>& Next = FFirstOfName;  // no longer needed as the table
        Next.assign(FPartStarts.begin(), FPartStarts.end() - 1);
        for (size_t I = 0; I < N; ++I)
            if (FWaitingKind[I] == TKind::New) FByPart[Next[FWaitingRuns[I] * Parts / R]++] = uint32_t(I);
    }
    Threads.ForEachPart(Parts, Takers, [&](size_t Part, size_t) {
        const uint32_t From = FPartStarts[Part], To = FPartStarts[Part + 1];
        for (uint32_t K = From; K < To; ++K) {
            if (K + Ahead < To) FetchRun(FWaitingRuns[FByPart[K + Ahead]]);
            if (K + Near < To) FetchStretch(FWaitingRuns[FByPart[K + Near]], FSought[FByPart[K + Near]], true);
            const size_t I = FByPart[K], Order = FWaitingRuns[I];
            if (FRuns[FOrder[Order]].Size > RunCapacity) {
                FWaitingKind[I] = TKind::Later;
                continue;
            }
            Insert(FindIn(Order, FSought[I].Key, FSought[I].Upper), FSought[I].Upper, FWaitingEntries[I]);
        }
    });

    // From here on the whole batch counts as placed: its new names are
    // numbered and in order or about to be, and its copies about to be kept.
    FPlacing = N;
    const TAtExit Done{[this] { DropPlaced(); }};
    // The runs that filled up split, all together.
    FSplits.clear();
    for (const uint32_t I : FByPart)
        if (FRuns[FOrder[FWaitingRuns[I]]].Size > RunCapacity) FSplits.push_back(FWaitingRuns[I]);
    std::sort(FSplits.begin(), FSplits.end());
    FSplits.erase(std::unique(FSplits.begin(), FSplits.end()), FSplits.end());
    FWaitingRuns.clear();  // a split has nothing to correct
    SplitAll(Takers);
    for (size_t I = 0; I < N; ++I)
        if (FWaitingKind[I] == TKind::Later) {
            const TPlace Place = Find(FSought[I].Upper);
            Insert(Place, FSought[I].Upper, FWaitingEntries[I]);
            SplitIfFull(Place.Order);
        }
    for (size_t I = 0; I < N; ++I)
        if (FWaitingKind[I] == TKind::Copy) {
            const TEntry& P = FWaiting[I];
            AddCopy(FWaitingEntries[I], WaitingFile(P), P.Dir);
        }
}

TUnitCatalogue::TUnitCatalogue() : FSerial(++LastSerial) {}

void TUnitCatalogue::Clear() { *this = TUnitCatalogue(); }

// ---- Reading -------------------------------------------------------------------

int TUnitCatalogue::IndexOf(std::string_view Name) const {
    Settle();
    const TPlace Place = Find(TCollation::Folded(Name));
    return Place.Found ? int(SlotAt(Place).Entry) : -1;
}

std::string_view TUnitCatalogue::UnitName(int Entry) const {
    Settle();
    return NameOf(uint32_t(Entry));
}

std::string TUnitCatalogue::UnitPath(int Entry) const {
    Settle();
    const TEntry& E = FEntries[size_t(Entry)];
    std::string Path = FDirs[E.Dir];
    Path.append(FText.data() + E.Text, E.FileLength);
    return Path;
}

std::vector<std::string> TUnitCatalogue::UnitPaths(int Entry) const {
    std::vector<std::string> Paths{UnitPath(Entry)};
    FCopies.ForEach(uint32_t(Entry), [&](uint32_t Dir, std::string_view FileName) {
        std::string Path = FDirs[Dir];
        Path.append(FileName);
        if (std::find(Paths.begin(), Paths.end(), Path) == Paths.end()) Paths.push_back(std::move(Path));
    });
    return Paths;
}

std::vector<int> TUnitCatalogue::SortedEntries() const {
    Settle();
    std::vector<int> Sorted;
    Sorted.reserve(FEntries.size());
    for (uint32_t Id : FOrder)
        for (size_t At = 0; At < FRuns[Id].Size; ++At) Sorted.push_back(int(SlotsOf(Id)[At].Entry));
    return Sorted;
}

size_t TUnitCatalogue::MemoryUsed() const {
    Settle();
    size_t Total = Bytes(FEntries) + THugePages<char>::Held(FText.size(), FText.capacity()) + Bytes(FRuns) +
                   Bytes(FSlots) + Bytes(FOrder) + Bytes(FLast) + Bytes(FLastMore) + Bytes(FRunOf) +
                   FCopies.MemoryUsed() + Bytes(FWaiting) + FWaitingText.capacity() + FWaitingUpper.capacity() +
                   Bytes(FSought) + Bytes(FWaitingRuns) + Bytes(FWaitingEntries) + Bytes(FWaitingKind) +
                   Bytes(FFirstOfName) + Bytes(FPartStarts) + Bytes(FByPart) + Bytes(FSplits) + Bytes(FSplitLasts);
    for (const std::string& Dir : FDirs) Total += sizeof(Dir) + (Dir.capacity() > 15 ? Dir.capacity() : 0);
    return Total;
}

// ---- Invariants ----------------------------------------------------------------

std::string TUnitCatalogue::Verify() const {
    Settle();
    const auto Fault = [](const std::string& What, size_t Order) {
        return "run " + std::to_string(Order) + " in the order: " + What;
    };
    if (FLast.size() != FOrder.size() || FLastMore.size() != FRuns.size() || FSlots.size() != FRuns.size() * RunSlots ||
        FOrder.size() != FRuns.size() || FRunOf.size() != FEntries.size())
        return "the runs' tables disagree in size";
    std::vector<bool> RunSeen(FRuns.size()), EntrySeen(FEntries.size());
    size_t Slots = 0;
    std::string Previous, Upper, LastUpper;
    bool First = true;
    for (size_t Order = 0; Order < FOrder.size(); ++Order) {
        const uint32_t Id = FOrder[Order];
        if (Id >= FRuns.size() || RunSeen[Id]) return Fault("not a run, or one listed twice", Order);
        RunSeen[Id] = true;
        const TRun& Run = FRuns[Id];
        if (Run.Size == 0 || Run.Size > RunCapacity)
            return Fault("holds " + std::to_string(Run.Size) + " slots", Order);
        if (Run.Skip != 0 && (Order == 0 || Order + 1 == FOrder.size()))
            return Fault("the first or the last run skips " + std::to_string(Run.Skip) + " bytes", Order);
        const std::string PreviousLast = Previous;
        std::array<uint8_t, 256> Holding{};
        for (size_t At = 0; At < Run.Size; ++At) {
            const TSlot& Slot = SlotsOf(Id)[At];
            const std::string Where = " at slot " + std::to_string(At);
            if (Slot.Entry >= FEntries.size() || EntrySeen[Slot.Entry])
                return Fault("no entry, or one twice" + Where, Order);
            EntrySeen[Slot.Entry] = true;
            ++Slots;
            if (FRunOf[Slot.Entry] != Id) return Fault("its entry's run is another" + Where, Order);
            TCollation::Fold(NameOf(Slot.Entry), Upper);
            if (!First && !(Previous < Upper)) return Fault("the names do not ascend" + Where, Order);
            First = false;
            const TSlot Keyed = SlotOf(Upper, Run.Skip, Slot.Entry);
            if (Slot.Key0 != Keyed.Key0 || Slot.Key1 != Keyed.Key1) return Fault("a slot's keys" + Where, Order);
            if (At % GuideStep == 0 && Run.Guides[At / GuideStep] != Slot.Key0)
                return Fault("a guide is not its slot's key" + Where, Order);
            std::array<bool, 256> Seen{};
            for (const char C : Upper)
                if (!std::exchange(Seen[uint8_t(C)], true)) ++Holding[uint8_t(C)];
            Previous.swap(Upper);
        }
        if (Holding != Run.Holding) return Fault("its counts of characters are not a recount", Order);
        const TSlot& Last = SlotsOf(Id)[Run.Size - 1];
        const TSlot Fence = SlotOf(Previous, 0, Last.Entry), FenceMore = SlotOf(Previous, 12, Last.Entry);
        if (FLast[Order].Key0 != Fence.Key0 || FLast[Order].Key1 != Fence.Key1 || FLast[Order].Entry != Last.Entry ||
            FLastMore[Id].Key0 != FenceMore.Key0 || FLastMore[Id].Key1 != FenceMore.Key1)
            return Fault("its fence is not its last slot", Order);
        // Every name between the fence before and this one shares what this run skips.
        if (Run.Skip != 0 && (PreviousLast.size() < Run.Skip || Previous.size() < Run.Skip ||
                              PreviousLast.compare(0, Run.Skip, Previous, 0, Run.Skip) != 0))
            return Fault("its fences do not share the bytes it skips", Order);
    }
    if (Slots != FEntries.size()) return "an entry is in no run";

    if (std::string Broken = FCopies.Verify(FEntries.size()); !Broken.empty()) return Broken;
    for (uint32_t Entry = 0; Entry < FEntries.size(); ++Entry) {
        const TEntry& E = FEntries[Entry];
        const std::string_view Listed = std::string_view(FText).substr(E.Text, E.FileLength);
        std::string Broken;
        FCopies.ForEach(Entry, [&](uint32_t Dir, std::string_view File) {
            if (!Broken.empty()) return;
            if (!TCollation::Same(Listed, File))
                Broken = "entry " + std::to_string(Entry) + " has a copy of another name";
            else if (File == Listed && FDirs[Dir] == FDirs[E.Dir])
                Broken = "entry " + std::to_string(Entry) + " shadows itself";
        });
        if (!Broken.empty()) return Broken;
    }
    return {};
}

// ---- Filter --------------------------------------------------------------------

// One pass over the names of the entries from From to To; a hit marks its
// entry, counts it for its run and moves the search to the next name. A text
// found only in the extension that the display name leaves out is no hit.
void TUnitCatalogue::MarkText(const std::string& Upper, size_t From, size_t To, std::vector<uint64_t>& Hits,
                              std::vector<uint32_t>& PerRun) const {
    if (From >= To) return;
    const size_t Start = FEntries[From].Text;
    const size_t End = To < FEntries.size() ? size_t(FEntries[To].Text) : FText.size();
    size_t Entry = From;  // no hit lies in an entry before this one
    auto Hit = [&](size_t At) {
        const size_t Pos = Start + At;
        // The entry holding Pos: a galloping search forward, as hits come in order.
        size_t Step = 1;
        while (Entry + Step < To && FEntries[Entry + Step].Text <= Pos) {
            Entry += Step;
            Step <<= 1;
        }
        while (Step > 1) {
            Step >>= 1;
            if (Entry + Step < To && FEntries[Entry + Step].Text <= Pos) Entry += Step;
        }
        const TEntry& E = FEntries[Entry];
        if (Pos + Upper.size() <= size_t(E.Text) + E.NameLength) Mark(uint32_t(Entry), Hits, PerRun);
        ++Entry;
        return (Entry < To ? size_t(FEntries[Entry].Text) : End) - Start;
    };
    TTextScan::ForEachPlace(FText.data() + Start, End - Start, Upper, Hit);
}

// The pass over a large catalogue outruns what one core reads from memory:
// it is cut into parts of whole words of Hits, a few for each thread that
// may take them, each thread counting into runs of its own.
void TUnitCatalogue::MarkTextInParts(const std::string& Upper, size_t From, std::vector<uint64_t>& Hits,
                                     std::vector<uint32_t>& PerRun) const {
    const size_t N = FEntries.size();
    if (From >= N) return;
    constexpr size_t BytesAPart = 512 << 10;  // below this, waking a thread costs more than it saves
    const size_t Bytes = FText.size() - FEntries[From].Text;
    const size_t Takers = TThreadPool::Takers();
    const size_t Parts = std::clamp<size_t>(Bytes / BytesAPart, 1, 4 * Takers);
    if (Parts == 1 || Takers == 1) return MarkText(Upper, From, N, Hits, PerRun);
    // Bounds by text, rounded to whole words of Hits.
    std::vector<size_t> Bounds{From};
    for (size_t P = 1; P < Parts; ++P) {
        const size_t Byte = FEntries[From].Text + Bytes * P / Parts;
        const size_t Entry = size_t(std::partition_point(FEntries.begin() + std::ptrdiff_t(From), FEntries.end(),
                                                         [&](const TEntry& E) { return E.Text < Byte; }) -
                                    FEntries.begin());
        Bounds.push_back(std::max(Bounds.back(), Entry / 64 * 64));
    }
    Bounds.push_back(N);
    std::vector<std::vector<uint32_t>> Counts(Takers - 1);  // sized by the taker's first part
    TThreadPool::Shared().ForEachPart(Parts, Takers, [&](size_t P, size_t Taker) {
        std::vector<uint32_t>& Counted = Taker == 0 ? PerRun : Counts[Taker - 1];
        if (Counted.empty()) Counted.assign(PerRun.size(), 0);
        MarkText(Upper, Bounds[P], Bounds[P + 1], Hits, Counted);
    });
    for (const std::vector<uint32_t>& Counted : Counts)
        for (size_t Run = 0; Run < Counted.size(); ++Run) PerRun[Run] += Counted[Run];
}

void TUnitCatalogue::Mark(uint32_t Entry, std::vector<uint64_t>& Hits, std::vector<uint32_t>& PerRun) const {
    Hits[Entry >> 6] |= uint64_t(1) << (Entry & 63);
    ++PerRun[FRunOf[Entry]];
}

void TUnitCatalogue::Filter(std::string_view Text, TMatches& Matches) const {
    Settle();
    // A text that holds the one filtered before (typing on, as a rule) is only
    // looked for in that filter's matches and in the entries added since.
    const std::string Upper = TCollation::Folded(Text);
    // A name looked at alone costs about as much as a thousand bytes of the
    // pass over all of them, so many matches are left to the pass.
    const bool Narrow = Matches.FCatalogue == this && Matches.FSerial == FSerial && !Matches.FHits.empty() &&
                        Upper.size() >= 2 && Upper.find(Matches.FText) != std::string::npos &&
                        size_t(Matches.FCount) * 1000 < FText.size();
    const std::vector<uint64_t> Before = Narrow ? std::move(Matches.FHits) : std::vector<uint64_t>();
    const uint32_t BeforeLimit = Matches.FLimit;

    Matches = TMatches();
    Matches.FCatalogue = this;
    Matches.FSerial = FSerial;
    Matches.FLimit = uint32_t(FEntries.size());
    Matches.FBefore.push_back(0);
    if (Text.empty() || FEntries.empty() || Text.find('\0') != std::string_view::npos) return;
    Matches.FText = Upper;

    // How many matches each run holds: for one character the runs know, for a longer text the names tell.
    std::vector<uint32_t> PerRun;
    if (Upper.size() == 1) {
        PerRun.reserve(FRuns.size());
        for (const TRun& Run : FRuns) PerRun.push_back(Run.Holding[uint8_t(Upper[0])]);
    } else {
        PerRun.assign(FRuns.size(), 0);
        Matches.FHits.assign((FEntries.size() + 63) / 64, 0);
        if (Narrow) {
            for (size_t Word = 0; Word < Before.size(); ++Word)
                for (uint64_t Bits = Before[Word]; Bits; Bits &= Bits - 1) {
                    const uint32_t Entry = uint32_t(Word * 64 + size_t(__builtin_ctzll(Bits)));
                    if (TCollation::Holds(NameOf(Entry), Upper)) Mark(Entry, Matches.FHits, PerRun);
                }
        }
        MarkTextInParts(Upper, Narrow ? BeforeLimit : 0, Matches.FHits, PerRun);
    }
    Matches.FBefore.clear();
    for (uint32_t Id : FOrder) {
        if (PerRun[Id] == 0) continue;
        Matches.FFirst.push_back(SlotsOf(Id)[0].Entry);
        Matches.FBefore.push_back(Matches.FCount);
        Matches.FCount += int(PerRun[Id]);
    }
    Matches.FBefore.push_back(Matches.FCount);
}

// ---- Matches -------------------------------------------------------------------

bool TMatches::Matches(uint32_t Entry) const {
    if (Entry >= FLimit) return false;
    if (!FHits.empty()) return (FHits[Entry >> 6] >> (Entry & 63)) & 1;
    return TCollation::Holds(FCatalogue->NameOf(Entry), FText);
}

// A run of the filter may have split since, and entries added after it lie
// among its own; its matches are still the next ones from its first entry on.
void TMatches::Resolve(size_t Run) const {
    if (FResolved == Run) return;
    FRunEntries.clear();
    const size_t Want = size_t(FBefore[Run + 1] - FBefore[Run]);
    TUnitCatalogue::TPlace Place = FCatalogue->Locate(FFirst[Run]);
    do {
        const uint32_t Entry = FCatalogue->SlotAt(Place).Entry;
        if (Matches(Entry)) FRunEntries.push_back(Entry);
    } while (FRunEntries.size() < Want && FCatalogue->Advance(Place));
    FResolved = Run;
}

uint32_t TMatches::Entry(int Row) const {
    const size_t Run = size_t(std::upper_bound(FBefore.begin(), FBefore.end() - 1, Row) - FBefore.begin()) - 1;
    Resolve(Run);
    return FRunEntries[size_t(Row - FBefore[Run])];
}

int TMatches::IndexOfPrefix(std::string_view Text) const {
    if (FCount == 0) return -1;
    // Names that begin with a text follow each other in the collation, from the
    // first one not below the text; the first of them that matches is the one.
    // The dialog asks for the text it filtered with, which is folded already.
    std::string Other;
    const std::string_view Upper =
        TCollation::Compare(Text, FText) == 0 ? std::string_view(FText) : (Other = TCollation::Folded(Text));
    TUnitCatalogue::TPlace Place = FCatalogue->Find(Upper);
    --Place.At;  // Advance steps onto the place found, or past the end of its run
    uint32_t Found = UINT32_MAX;
    while (Found == UINT32_MAX && FCatalogue->Advance(Place)) {
        const uint32_t Entry = FCatalogue->SlotAt(Place).Entry;
        if (!TCollation::Begins(FCatalogue->NameOf(Entry), Upper)) return -1;
        if (Matches(Entry)) Found = Entry;
    }
    if (Found == UINT32_MAX) return -1;

    // Its row: the last run of the filter whose first entry is not after it, and its place there.
    const std::string FoundUpper = TCollation::Folded(FCatalogue->NameOf(Found));
    const TUnitCatalogue::TSlot Key = TUnitCatalogue::SlotOf(FoundUpper, 0, Found);
    const size_t Run = size_t(std::partition_point(FFirst.begin(), FFirst.end(),
                                                   [&](uint32_t First) {
                                                       const TUnitCatalogue::TSlot S = TUnitCatalogue::SlotOf(
                                                           TCollation::Folded(FCatalogue->NameOf(First)), 0, First);
                                                       return FCatalogue->Compare(S, Key, FoundUpper, 0) <= 0;
                                                   }) -
                              FFirst.begin()) -
                       1;
    Resolve(Run);
    const auto At = std::find(FRunEntries.begin(), FRunEntries.end(), Found);
    return FBefore[Run] + int(At - FRunEntries.begin());
}
