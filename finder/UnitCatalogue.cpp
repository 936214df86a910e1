#include "finder/UnitCatalogue.h"

#include "finder/Collation.h"
#include "finder/OpenTable.h"
#include "finder/SortedOrder.h"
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

}  // namespace

std::string_view TUnitCatalogue::NameOf(uint32_t Entry) const {
    const TEntry& E = FEntries[Entry];
    return std::string_view(FText).substr(E.Text, E.NameLength);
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

// What placing one batch of waiting files works with, made for the batch and
// gone with it.
struct TUnitCatalogue::TBatch {
    explicit TBatch(size_t N) : Size(N), Sought(N), Leaves(N) {}
    const size_t Size;
    std::vector<TSought> Sought;  // each waiting file's name
    std::vector<size_t> Leaves;   // the leaf found for each
    // How many of the files, from the first, are placed: they leave the
    // queue however placing ends, so that none is placed twice.
    size_t Placed = 0;
    // Placing together: each file's entry (found, or new), and whether it is
    // listed, a copy, or left until its leaf splits; the new names by part of
    // the order, each part in the order added; the leaves that filled up.
    enum class TKind : uint8_t { Copy, New, Later };
    std::vector<uint32_t> Entries;
    std::vector<TKind> Kinds;
    size_t Parts = 0;
    std::vector<uint32_t> PartStarts, ByPart;
    std::vector<size_t> Splits;
};

void TUnitCatalogue::PlaceWaiting() {
    TCollation::Fold(FWaitingText, FWaitingUpper);
    {
        TBatch Batch(FWaiting.size());
        const TAtExit Done{[&] { DropPlaced(Batch.Placed); }};
        const size_t Takers = TThreadPool::Takers();
        if (Takers > 1 && Batch.Size >= PlacedTogether && FOrder.LeafCount() >= LeavesTogether) {
            LookUp(Batch, Takers);
            NumberNew(Batch, Takers);
            InsertByPart(Batch, Takers);
            // From here on the whole batch counts as placed: its new names are
            // numbered and in order or about to be, and its copies about to be kept.
            Batch.Placed = Batch.Size;
            SplitFilled(Batch, Takers);
            PlaceLater(Batch);
            KeepCopies(Batch);
        } else {
            PlaceInTurn(Batch);
        }
    }
    if (VerifyEachBatch())
        if (const std::string Broken = Verify(); !Broken.empty()) throw std::logic_error(Broken);
}

bool& TUnitCatalogue::VerifyEachBatch() {
    static bool Verifying = false;
    return Verifying;
}

void TUnitCatalogue::PlaceInTurn(TBatch& Batch) {
    // The leaves of all the names are found first. Then each name is placed
    // while, in a catalogue larger than the caches, the leaf of a name some
    // places on is fetched, and the stretch of slots of a nearer one with the
    // slots its insertion will move. A split
    // moves the leaves after it one place on, and a name of the leaf split
    // goes in either half.
    const size_t N = Batch.Size;
    std::vector<TSought>& Sought = Batch.Sought;
    std::vector<size_t>& Leaves = Batch.Leaves;
    for (size_t I = 0; I < N; ++I) {
        Sought[I] = TSortedOrder::SoughtOf(WaitingUpper(I));
        Leaves[I] = FOrder.Empty() ? 0 : FOrder.LeafFor(Names(), Sought[I]);
    }
    const bool Fetch = FOrder.LeafCount() >= FetchedFrom;
    for (; Batch.Placed < N; ++Batch.Placed) {
        const size_t I = Batch.Placed;
        if (Fetch && I + Ahead < N) FOrder.FetchLeaf(Leaves[I + Ahead]);
        if (Fetch && I + Near < N) FOrder.FetchStretch(Leaves[I + Near], Sought[I + Near], true);
        const TSought& Name = Sought[I];
        const TEntry& P = FWaiting[I];
        const TPlace Place =
            FOrder.Empty() ? TPlace{0, 0, false} : FOrder.FindIn(Names(), Leaves[I], Name.Key, Name.Upper);
        if (Place.Found) {
            AddCopy(FOrder.SlotAt(Place).Entry, WaitingFile(P), P.Dir);
            continue;
        }
        FOrder.Insert(Place, Name.Upper, NewEntry(P));
        if (!FOrder.Full(Place.Order)) continue;
        FOrder.Split(Names(), Place.Order);
        // The names still waiting had their leaves found before the split.
        for (size_t J = I + 1; J < N; ++J)
            if (Leaves[J] > Place.Order ||
                (Leaves[J] == Place.Order && FOrder.FenceBelow(Names(), Place.Order, Sought[J])))
                ++Leaves[J];
    }
}

void TUnitCatalogue::DropPlaced(size_t Placed) {
    FWaiting.erase(FWaiting.begin(), FWaiting.begin() + std::ptrdiff_t(Placed));
    if (FWaiting.empty()) FWaitingText.clear();
}

uint32_t TUnitCatalogue::NewEntry(const TEntry& Waiting) {
    const uint32_t Entry = uint32_t(FEntries.size());
    FEntries.push_back(TEntry{uint32_t(FText.size()), Waiting.Dir, Waiting.FileLength, Waiting.NameLength});
    FText.append(WaitingFile(Waiting));
    FText.push_back('\0');
    FOrder.AddEntry();
    return Entry;
}

// Placing together: each name is looked for with the catalogue only read, on
// several threads. The new ones are numbered in the order added, and go in
// their leaves on several threads too, each thread taking the leaves of one
// part of the order. A leaf that fills up splits after, and the names left
// for it go in then; the copies are remembered last, in the order found.

void TUnitCatalogue::LookUp(TBatch& Batch, size_t Takers) const {
    const size_t N = Batch.Size;
    Batch.Entries.resize(N);
    Batch.Kinds.assign(N, TBatch::TKind::Copy);
    const size_t Looked = std::max<size_t>(1, std::min(N / 64, 2 * Takers));
    TThreadPool::Shared().ForEachPart(Looked, Takers, [&](size_t Part, size_t) {
        const size_t From = N * Part / Looked, To = N * (Part + 1) / Looked;
        for (size_t I = From; I < To; ++I) {
            Batch.Sought[I] = TSortedOrder::SoughtOf(WaitingUpper(I));
            Batch.Leaves[I] = FOrder.LeafFor(Names(), Batch.Sought[I]);
        }
        for (size_t I = From; I < To; ++I) {
            if (I + Ahead < To) FOrder.FetchLeaf(Batch.Leaves[I + Ahead]);
            if (I + Near < To) FOrder.FetchStretch(Batch.Leaves[I + Near], Batch.Sought[I + Near], false);
            const TPlace Place = FOrder.FindIn(Names(), Batch.Leaves[I], Batch.Sought[I].Key, Batch.Sought[I].Upper);
            Batch.Entries[I] = Place.Found ? FOrder.SlotAt(Place).Entry : NoEntry;
        }
    });
}

void TUnitCatalogue::NumberNew(TBatch& Batch, size_t Takers) {
    // The first file of a name new to the catalogue is listed; the others of
    // the name in this batch are its copies, found in a table of the first
    // file of each new name. All memory is had first, so that nothing fails
    // between numbering the new names and ordering them: each new name may
    // fill a leaf, and split one more once it goes in.
    const size_t N = Batch.Size, R = FOrder.LeafCount();
    Batch.Parts = std::max<size_t>(1, std::min(R / 64, 4 * Takers));
    struct TNameKeys {
        const std::vector<TSought>* Sought;
        static uint32_t Free() { return 0; }
        static bool IsFree(uint32_t First) { return First == 0; }
        static size_t Hash(std::string_view Upper) { return std::hash<std::string_view>()(Upper); }
        size_t Hash(uint32_t First) const { return Hash((*Sought)[First - 1].Upper); }
        bool Holds(uint32_t First, std::string_view Upper) const { return (*Sought)[First - 1].Upper == Upper; }
    };
    TOpenTable<uint32_t, TNameKeys> FirstOfName(TNameKeys{&Batch.Sought});
    FirstOfName.Reserve(N);
    ReserveMore(FEntries, N);
    ReserveMore(FText, FWaitingText.size() + N);
    FOrder.Reserve(N, 2 * N);
    Batch.Splits.reserve(N);
    Batch.PartStarts.assign(Batch.Parts + 1, 0);
    Batch.ByPart.reserve(N);
    std::vector<uint32_t> Next(Batch.Parts);
    size_t Numbered = 0;
    for (size_t I = 0; I < N; ++I) {
        if (Batch.Entries[I] != NoEntry) continue;
        const auto [First, New] = FirstOfName.Insert(Batch.Sought[I].Upper);
        if (!New) {
            Batch.Entries[I] = Batch.Entries[*First - 1];
            continue;
        }
        *First = uint32_t(I + 1);
        Batch.Entries[I] = NewEntry(FWaiting[I]);
        Batch.Kinds[I] = TBatch::TKind::New;
        ++Numbered;
    }

    // The new names by part of the order, each part in the order added.
    const auto PartOf = [&](size_t I) { return Batch.Leaves[I] * Batch.Parts / R; };
    for (size_t I = 0; I < N; ++I)
        if (Batch.Kinds[I] == TBatch::TKind::New) ++Batch.PartStarts[PartOf(I) + 1];
    for (size_t P = 0; P < Batch.Parts; ++P) Batch.PartStarts[P + 1] += Batch.PartStarts[P];
    Batch.ByPart.resize(Numbered);
    Next.assign(Batch.PartStarts.begin(), Batch.PartStarts.end() - 1);
    for (size_t I = 0; I < N; ++I)
        if (Batch.Kinds[I] == TBatch::TKind::New) Batch.ByPart[Next[PartOf(I)]++] = uint32_t(I);
}

void TUnitCatalogue::InsertByPart(TBatch& Batch, size_t Takers) {
    TThreadPool::Shared().ForEachPart(Batch.Parts, Takers, [&](size_t Part, size_t) {
        const uint32_t From = Batch.PartStarts[Part], To = Batch.PartStarts[Part + 1];
        for (uint32_t K = From; K < To; ++K) {
            if (K + Ahead < To) FOrder.FetchLeaf(Batch.Leaves[Batch.ByPart[K + Ahead]]);
            if (K + Near < To)
                FOrder.FetchStretch(Batch.Leaves[Batch.ByPart[K + Near]], Batch.Sought[Batch.ByPart[K + Near]], true);
            const size_t I = Batch.ByPart[K], Order = Batch.Leaves[I];
            if (FOrder.Full(Order)) {
                Batch.Kinds[I] = TBatch::TKind::Later;
                continue;
            }
            const TSought& Name = Batch.Sought[I];
            FOrder.Insert(FOrder.FindIn(Names(), Order, Name.Key, Name.Upper), Name.Upper, Batch.Entries[I]);
        }
    });
}

void TUnitCatalogue::SplitFilled(TBatch& Batch, size_t Takers) {
    for (const uint32_t I : Batch.ByPart)
        if (FOrder.Full(Batch.Leaves[I])) Batch.Splits.push_back(Batch.Leaves[I]);
    std::sort(Batch.Splits.begin(), Batch.Splits.end());
    Batch.Splits.erase(std::unique(Batch.Splits.begin(), Batch.Splits.end()), Batch.Splits.end());
    FOrder.SplitAll(Names(), Batch.Splits, Takers);
}

void TUnitCatalogue::PlaceLater(TBatch& Batch) {
    for (size_t I = 0; I < Batch.Size; ++I)
        if (Batch.Kinds[I] == TBatch::TKind::Later) {
            const std::string_view Upper = Batch.Sought[I].Upper;
            const TPlace Place = FOrder.Find(Names(), Upper);
            FOrder.Insert(Place, Upper, Batch.Entries[I]);
            if (FOrder.Full(Place.Order)) FOrder.Split(Names(), Place.Order);
        }
}

void TUnitCatalogue::KeepCopies(TBatch& Batch) {
    for (size_t I = 0; I < Batch.Size; ++I)
        if (Batch.Kinds[I] == TBatch::TKind::Copy) {
            const TEntry& P = FWaiting[I];
            AddCopy(Batch.Entries[I], WaitingFile(P), P.Dir);
        }
}

TUnitCatalogue::TUnitCatalogue() : FSerial(++LastSerial) {}

void TUnitCatalogue::Clear() { *this = TUnitCatalogue(); }

// ---- Reading -------------------------------------------------------------------

int TUnitCatalogue::IndexOf(std::string_view Name) const {
    Settle();
    const TPlace Place = FOrder.Find(Names(), TCollation::Folded(Name));
    return Place.Found ? int(FOrder.SlotAt(Place).Entry) : -1;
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
    return FOrder.SortedEntries();
}

size_t TUnitCatalogue::MemoryUsed() const {
    Settle();
    size_t Total = HeldBytes(FEntries) + HeldBytes(FText) + FOrder.MemoryUsed() + FCopies.MemoryUsed() +
                   HeldBytes(FWaiting) + FWaitingText.capacity() + FWaitingUpper.capacity();
    for (const std::string& Dir : FDirs) Total += sizeof(Dir) + (Dir.capacity() > 15 ? Dir.capacity() : 0);
    return Total;
}

// ---- Invariants ----------------------------------------------------------------

std::string TUnitCatalogue::Verify() const {
    Settle();
    if (std::string Broken = FOrder.Verify(Names(), FEntries.size()); !Broken.empty()) return Broken;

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
// entry and counts it for its leaf. The scan numbers the names it passes, and
// an entry is read only where a hit might lie in the extension that its
// display name leaves out, which is no hit: where no '.' is seen to follow it.
// In a large catalogue a hit's leaf waits on memory, so a hit is counted for
// its leaf some hits later, its leaf fetched meanwhile.
void TUnitCatalogue::MarkText(const std::string& Upper, size_t From, size_t To, std::vector<uint64_t>& Hits,
                              TLeafCounts& PerLeaf) const {
    if (From >= To) return;
    const size_t Start = FEntries[From].Text;
    const size_t End = To < FEntries.size() ? size_t(FEntries[To].Text) : FText.size();
    constexpr size_t Later = 8;
    std::array<uint32_t, Later> Counting;
    size_t Marked = 0;
    auto Hit = [&](size_t Name, size_t At, bool Dotted) {
        const uint32_t Entry = uint32_t(From + Name);
        if (!Dotted) {
            const TEntry& E = FEntries[Entry];
            if (Start + At + Upper.size() > size_t(E.Text) + E.NameLength) return;
        }
        Hits[Entry >> 6] |= uint64_t(1) << (Entry & 63);
        FOrder.FetchLeafOf(Entry);
        uint32_t& Slot = Counting[Marked++ % Later];
        if (Marked > Later) ++PerLeaf[FOrder.LeafOf(Slot)];
        Slot = Entry;
    };
    TTextScan::ForEachName(FText.data() + Start, End - Start, Upper, Hit);
    for (size_t I = Marked > Later ? Marked - Later : 0; I < Marked; ++I) ++PerLeaf[FOrder.LeafOf(Counting[I % Later])];
}

static_assert(TSortedOrder::LeafCapacity + 1 <= UINT8_MAX, "a leaf's matches are counted in a byte");

void TUnitCatalogue::CountInParts(size_t Parts, TLeafCounts& PerLeaf,
                                  const std::function<void(size_t Part, TLeafCounts& Counted)>& Mark) const {
    const size_t Takers = TThreadPool::Takers();
    if (Parts == 1 || Takers == 1) {
        for (size_t P = 0; P < Parts; ++P) Mark(P, PerLeaf);
        return;
    }
    std::vector<TLeafCounts> Counts(Takers - 1);  // sized by the taker's first part
    TThreadPool::Shared().ForEachPart(Parts, Takers, [&](size_t P, size_t Taker) {
        TLeafCounts& Counted = Taker == 0 ? PerLeaf : Counts[Taker - 1];
        if (Counted.empty()) Counted.assign(PerLeaf.size(), 0);
        Mark(P, Counted);
    });
    for (const TLeafCounts& Counted : Counts)
        for (size_t Leaf = 0; Leaf < Counted.size(); ++Leaf) PerLeaf[Leaf] += Counted[Leaf];
}

// The pass over a large catalogue outruns what one core reads from memory:
// it is cut into parts of whole words of Hits, a few for each thread that
// may take them.
void TUnitCatalogue::MarkTextInParts(const std::string& Upper, size_t From, std::vector<uint64_t>& Hits,
                                     TLeafCounts& PerLeaf) const {
    const size_t N = FEntries.size();
    if (From >= N) return;
    constexpr size_t BytesAPart = 512 << 10;  // below this, waking a thread costs more than it saves
    const size_t Bytes = FText.size() - FEntries[From].Text;
    const size_t Parts = std::clamp<size_t>(Bytes / BytesAPart, 1, 4 * TThreadPool::Takers());
    // Bounds by entries, rounded to whole words of Hits: the names' lengths
    // even out over the thousands of a part, and no bound costs a search.
    std::vector<size_t> Bounds{From};
    for (size_t P = 1; P < Parts; ++P)
        Bounds.push_back(std::max(Bounds.back(), (From + (N - From) * P / Parts) / 64 * 64));
    Bounds.push_back(N);
    CountInParts(Parts, PerLeaf,
                 [&](size_t P, TLeafCounts& Counted) { MarkText(Upper, Bounds[P], Bounds[P + 1], Hits, Counted); });
}

void TUnitCatalogue::MarkNarrowed(const std::string& Upper, const std::vector<uint64_t>& Earlier,
                                  std::vector<uint64_t>& Hits, TLeafCounts& PerLeaf) const {
    constexpr size_t WordsAPart = 4096;  // some thousands of names, below which a thread costs more than it saves
    const size_t Parts = std::clamp<size_t>(Earlier.size() / WordsAPart, 1, 4 * TThreadPool::Takers());
    CountInParts(Parts, PerLeaf, [&](size_t P, TLeafCounts& Counted) {
        std::vector<uint32_t> Entries;
        for (size_t Word = Earlier.size() * P / Parts, To = Earlier.size() * (P + 1) / Parts; Word < To; ++Word)
            for (uint64_t Bits = Earlier[Word]; Bits; Bits &= Bits - 1)
                Entries.push_back(uint32_t(Word * 64 + size_t(__builtin_ctzll(Bits))));
        // Few matches among many names lie each on lines of their own, in the
        // entries, the text and the entries' leaves: each is fetched while the
        // names some places before are looked at, and the entry first, as
        // where its name lies is read from it.
        constexpr size_t EntryAhead = 16, NameAhead = 8;
        const size_t N = Entries.size();
        for (size_t I = 0; I < N; ++I) {
            if (I + EntryAhead < N) {
                __builtin_prefetch(&FEntries[Entries[I + EntryAhead]]);
                FOrder.FetchLeafOf(Entries[I + EntryAhead]);
            }
            if (I + NameAhead < N) __builtin_prefetch(FText.data() + FEntries[Entries[I + NameAhead]].Text);
            if (TCollation::Holds(NameOf(Entries[I]), Upper)) Mark(Entries[I], Hits, Counted);
        }
    });
}

void TUnitCatalogue::Mark(uint32_t Entry, std::vector<uint64_t>& Hits, TLeafCounts& PerLeaf) const {
    Hits[Entry >> 6] |= uint64_t(1) << (Entry & 63);
    ++PerLeaf[FOrder.LeafOf(Entry)];
}

void TUnitCatalogue::Filter(std::string_view Text, TMatches& Matches) const {
    Settle();
    const std::string Upper = TCollation::Folded(Text);
    // The filters before, the one Matches holds the latest of them.
    std::vector<TMatches> Earlier;
    if (Matches.FCatalogue == this && Matches.FSerial == FSerial) {
        Earlier = std::move(Matches.FEarlier);
        if (!Matches.FText.empty()) {
            std::erase_if(Earlier, [&](const TMatches& E) { return E.FText == Matches.FText; });
            Earlier.push_back(std::move(Matches));
            Earlier.back().FEarlier.clear();
        }
        if (Earlier.size() > TMatches::KeptFilters) Earlier.erase(Earlier.begin());
    }
    const auto Same = std::find_if(Earlier.begin(), Earlier.end(),
                                   [&](const TMatches& E) { return E.FText == Upper && E.FLimit == FEntries.size(); });
    if (Same != Earlier.end()) {
        // Nothing was placed since, so its leaves and its matches are this text's.
        Matches = std::move(*Same);
        Earlier.erase(Same);
        Matches.FEarlier = std::move(Earlier);
        return;
    }
    // A text that holds one filtered before (typing on, as a rule) is only
    // looked for in the matches of the one of those with the fewest and in the
    // entries added since. A name looked at alone costs about as much as this
    // many bytes of the pass over all of them, so many matches are left to the pass.
    constexpr size_t NameBytes = 1000;
    const TMatches* Base = nullptr;
    if (Upper.size() >= 2)
        for (const TMatches& E : Earlier)
            if (!E.FHits.empty() && Upper.find(E.FText) != std::string::npos &&
                size_t(E.FCount) * NameBytes < FText.size() && (!Base || E.FCount < Base->FCount))
                Base = &E;

    Matches = TMatches();
    Matches.FCatalogue = this;
    Matches.FSerial = FSerial;
    Matches.FLimit = uint32_t(FEntries.size());
    Matches.FBefore.push_back(0);
    if (Text.empty() || FEntries.empty() || Text.find('\0') != std::string_view::npos) {
        Matches.FEarlier = std::move(Earlier);
        return;
    }
    Matches.FText = Upper;

    // How many matches each leaf holds: for one character the leaves know, for a longer text the names tell.
    TLeafCounts PerLeaf;
    if (Upper.size() == 1) {
        PerLeaf.reserve(FOrder.LeavesMade());
        for (uint32_t Id = 0; Id < FOrder.LeavesMade(); ++Id)
            PerLeaf.push_back(FOrder.Leaf(Id).Characters[uint8_t(Upper[0])]);
    } else {
        PerLeaf.assign(FOrder.LeavesMade(), 0);
        Matches.FHits.assign((FEntries.size() + 63) / 64, 0);
        if (Base) MarkNarrowed(Upper, Base->FHits, Matches.FHits, PerLeaf);
        MarkTextInParts(Upper, Base ? Base->FLimit : 0, Matches.FHits, PerLeaf);
    }
    Matches.FBefore.clear();
    for (size_t Order = 0; Order < FOrder.LeafCount(); ++Order) {
        const uint32_t Id = FOrder.LeafAt(Order);
        if (PerLeaf[Id] == 0) continue;
        Matches.FLeaves.push_back(Id);
        Matches.FBefore.push_back(Matches.FCount);
        Matches.FCount += int(PerLeaf[Id]);
    }
    Matches.FBefore.push_back(Matches.FCount);
    Matches.FEarlier = std::move(Earlier);
}

// ---- Matches -------------------------------------------------------------------

bool TMatches::Matches(uint32_t Entry) const {
    if (Entry >= FLimit) return false;
    if (!FHits.empty()) return (FHits[Entry >> 6] >> (Entry & 63)) & 1;
    return TCollation::Holds(FCatalogue->NameOf(Entry), FText);
}

uint32_t TMatches::FirstOf(size_t Leaf) const { return FCatalogue->FOrder.SlotsOf(FLeaves[Leaf])[0].Entry; }

// A leaf of the filter may have split since, and entries added after it lie
// among its own; its matches are still the next ones from its first entry on.
void TMatches::Resolve(size_t Leaf) const {
    if (FResolved == Leaf) return;
    FLeafEntries.clear();
    const size_t Want = size_t(FBefore[Leaf + 1] - FBefore[Leaf]);
    TSortedOrder::TPlace Place = FCatalogue->FOrder.Locate(FCatalogue->Names(), FirstOf(Leaf));
    do {
        const uint32_t Entry = FCatalogue->FOrder.SlotAt(Place).Entry;
        if (Matches(Entry)) FLeafEntries.push_back(Entry);
    } while (FLeafEntries.size() < Want && FCatalogue->FOrder.Advance(Place));
    FResolved = Leaf;
}

uint32_t TMatches::Entry(int Row) const {
    const size_t Leaf = size_t(std::upper_bound(FBefore.begin(), FBefore.end() - 1, Row) - FBefore.begin()) - 1;
    Resolve(Leaf);
    return FLeafEntries[size_t(Row - FBefore[Leaf])];
}

int TMatches::IndexOfPrefix(std::string_view Text) const {
    if (FCount == 0) return -1;
    // Names that begin with a text follow each other in the collation, from the
    // first one not below the text; the first of them that matches is the one.
    // The dialog asks for the text it filtered with, which is folded already.
    std::string Other;
    const std::string_view Upper =
        TCollation::Compare(Text, FText) == 0 ? std::string_view(FText) : (Other = TCollation::Folded(Text));
    const TSortedOrder& Order = FCatalogue->FOrder;
    const TEntryNames Names = FCatalogue->Names();
    TSortedOrder::TPlace Place = Order.Find(Names, Upper);
    --Place.At;  // Advance steps onto the place found, or past the end of its leaf
    uint32_t Found = UINT32_MAX;
    while (Found == UINT32_MAX && Order.Advance(Place)) {
        const uint32_t Entry = Order.SlotAt(Place).Entry;
        if (!TCollation::Begins(FCatalogue->NameOf(Entry), Upper)) return -1;
        if (Matches(Entry)) Found = Entry;
    }
    if (Found == UINT32_MAX) return -1;

    // Its row: the last leaf of the filter whose first entry is not after it, and its place there.
    const std::string FoundUpper = TCollation::Folded(FCatalogue->NameOf(Found));
    const TSortedOrder::TSlot Key = TSortedOrder::SlotOf(FoundUpper, 0, Found);
    const size_t Leaf = size_t(std::partition_point(FLeaves.begin(), FLeaves.end(),
                                                    [&](uint32_t Id) {
                                                        const uint32_t First = Order.SlotsOf(Id)[0].Entry;
                                                        const TSortedOrder::TSlot S = TSortedOrder::SlotOf(
                                                            TCollation::Folded(FCatalogue->NameOf(First)), 0, First);
                                                        return Order.Compare(Names, S, Key, FoundUpper, 0) <= 0;
                                                    }) -
                               FLeaves.begin()) -
                        1;
    Resolve(Leaf);
    const auto At = std::find(FLeafEntries.begin(), FLeafEntries.end(), Found);
    return FBefore[Leaf] + int(At - FLeafEntries.begin());
}
