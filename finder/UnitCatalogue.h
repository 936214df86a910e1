#pragma once
// A search dialog's catalogue: display names kept in the case-insensitive
// collation (TCollation: bytes after folding a-z to A-Z), no two equal, each
// with the full path of the file it stands for. The first file added under a
// name keeps it; the later files of that name are remembered as the copies it
// shadows.
//
// Entries are numbered in the order they were added and never move: their
// text lives in one append-only buffer. The sorted order (TSortedOrder) is a
// two-level B+-tree of short leaves that keep 12 folded bytes of each name
// beside its number. A leaf also counts the characters of its names, so a
// filter for one character is a sum over the leaves.
//
// A filter does not list its matches: TMatches counts them per leaf and finds
// the entries of a row when they are asked for, so a keystroke costs what is
// shown, not what matches. Entries added after a filter are not among its
// matches, and those before keep their rows.
//
// Files added wait to be put in order until some thousands have come or the
// catalogue is next read. In a large catalogue each insertion waits on memory
// for the leaf it goes in; placing the waiting files together, the leaves of the
// next ones are fetched while one is placed. There, many are placed on several
// threads: each looked for while the catalogue is only read, the new ones
// numbered in the order added, then put in their leaves by threads that each
// take a part of the order; the leaves that filled up split together after.
//
// Not locked: the dialog that owns a catalogue guards it, also while it or a
// TMatches of it is read, since a read may order the files added before it.
#include "finder/CopyChains.h"
#include "finder/HugePages.h"
#include "finder/SortedOrder.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TUnitCatalogue;

// The entries of one catalogue whose display names contain a text ignoring the
// case of a to z, in the collation's order. An empty text is in no name.
class TMatches {
public:
    int Count() const { return FCount; }
    // The entry at Row, 0 <= Row < Count.
    uint32_t Entry(int Row) const;
    // The first row whose name begins with Text ignoring the case of a to z; -1 when none does.
    int IndexOfPrefix(std::string_view Text) const;

private:
    friend class TUnitCatalogue;
    bool Matches(uint32_t Entry) const;
    // Fills FLeafEntries with the matches of the filter's leaf Leaf.
    void Resolve(size_t Leaf) const;

    const TUnitCatalogue* FCatalogue = nullptr;
    uint64_t FSerial = 0;
    std::string FText;    // folded
    uint32_t FLimit = 0;  // the entries at the time of the filter
    int FCount = 0;
    // Per leaf of the filter that holds matches: its number, and the matches
    // before it. A leaf keeps its number and its first names when it splits,
    // and never loses a name: the names from its first one on, found when its
    // rows are asked for, hold its matches in order, though names added since
    // may lie among them or before them. Its first entry read here instead
    // would wait on memory for every leaf once a pass has been over the text.
    std::vector<uint32_t> FLeaves;
    // The first entry the leaf holds now.
    uint32_t FirstOf(size_t Leaf) const;
    std::vector<int> FBefore;     // one more at the end: FCount
    std::vector<uint64_t> FHits;  // a text of two characters or more: one bit per matching entry
    mutable size_t FResolved = SIZE_MAX;
    mutable std::vector<uint32_t> FLeafEntries;
    // The filters before this one, the latest last, none of the same text:
    // a text that holds one of theirs narrows its matches, also once typed
    // and deleted again, and the same text again with no entry added since
    // is that filter again.
    std::vector<TMatches> FEarlier;
    static constexpr size_t KeptFilters = 4;
};

class TUnitCatalogue {
public:
    TUnitCatalogue();
    // Adds the file FileName (a name with extension) found in Dir (ending in the
    // delimiter) under its display name: the file name, or without KeepExtension
    // the file name less everything from its last '.'. Where an equal display
    // name is present the file is not listed, and is one of the copies that
    // name shadows when its file name is the listed one's ignoring letter case
    // and it is not that very file. Files are added in the order of the calls,
    // whenever they are put in order.
    void Add(std::string_view FileName, std::string_view Dir, bool KeepExtension);
    void Clear();

    int Count() const {
        Settle();
        return int(FEntries.size());
    }
    // The entry whose display name equals Name ignoring the case of a to z; -1 when none.
    int IndexOf(std::string_view Name) const;
    std::string_view UnitName(int Entry) const;
    std::string UnitPath(int Entry) const;
    // Whether other files of the entry's name were found after it.
    bool Shadows(int Entry) const {
        Settle();
        return FCopies.Has(uint32_t(Entry));
    }
    // Every file found under the entry's name: the one listed first, then the
    // ones it shadows in the order they were found.
    std::vector<std::string> UnitPaths(int Entry) const;
    // The entries in the collation's order.
    std::vector<int> SortedEntries() const;

    // Matches may hold this catalogue's previous filters, which a longer text
    // holding the text of one narrows instead of reading every name again.
    void Filter(std::string_view Text, TMatches& Matches) const;

    // A filter's pass over a large catalogue, and placing many files in a
    // large one, take up to TThreadPool::Takers() threads; the pass reads 32
    // bytes at a time where TTextScan::UseAvx2().

    // Puts the files waiting in order, if any. Every read calls it first: what
    // it changes is how the catalogue holds its files, not which it holds. A
    // scan calls it last, so that its last files are placed on its own thread.
    void Settle() const {
        if (!FWaiting.empty()) const_cast<TUnitCatalogue*>(this)->PlaceWaiting();
    }

    // Bytes held, for the benchmarks.
    size_t MemoryUsed() const;

    // The first rule of the structure found broken, in one line; empty when
    // all hold: the names ascend across the leaves, each leaf's fence is its
    // last slot, its guides are its slots' keys, its slots are keyed from its
    // skip, which the first and the last leaf do not have, its counts of
    // characters are a recount, each entry's leaf is the one that holds it,
    // and no entry is its own copy.
    std::string Verify() const;
    // A seam for the tests: every batch placed is verified, and a broken rule
    // throws std::logic_error with what Verify found.
    static bool& VerifyEachBatch();

private:
    friend class TMatches;
    using TEntry = TCatalogueEntry;
    using TSlot = TSortedOrder::TSlot;
    using TPlace = TSortedOrder::TPlace;
    using TSought = TSortedOrder::TSought;

    std::string_view NameOf(uint32_t Entry) const;
    // What the order reads the names from: made afresh, since the entries grow.
    TEntryNames Names() const { return TEntryNames{FEntries.data(), FText.data()}; }
    void AddCopy(uint32_t Entry, std::string_view FileName, uint32_t Dir);

    // What placing one batch works with; defined where it is placed.
    struct TBatch;
    void PlaceWaiting();
    // The waiting files one after the other.
    void PlaceInTurn(TBatch& Batch);
    // Many together, on Takers threads, phase by phase.
    void LookUp(TBatch& Batch, size_t Takers) const;
    void NumberNew(TBatch& Batch, size_t Takers);
    void InsertByPart(TBatch& Batch, size_t Takers);
    void SplitFilled(TBatch& Batch, size_t Takers);
    void PlaceLater(TBatch& Batch);
    void KeepCopies(TBatch& Batch);
    // Takes the first Placed files off the queue: what was placed is not
    // placed again, should the rest fail.
    void DropPlaced(size_t Placed);
    // Lists a waiting file as a new entry, still out of order.
    uint32_t NewEntry(const TEntry& Waiting);
    uint32_t DirIndex(std::string_view Dir);
    // How many matches each leaf (by number) holds: no more than its slots,
    // which fit a byte, as its counts of characters do.
    using TLeafCounts = std::vector<uint8_t>;
    void MarkText(const std::string& Upper, size_t From, size_t To, std::vector<uint64_t>& Hits,
                  TLeafCounts& PerLeaf) const;
    void MarkTextInParts(const std::string& Upper, size_t From, std::vector<uint64_t>& Hits,
                         TLeafCounts& PerLeaf) const;
    // Marks the entries of Earlier's hits whose names hold Upper, in parts on several threads where there are many.
    void MarkNarrowed(const std::string& Upper, const std::vector<uint64_t>& Earlier, std::vector<uint64_t>& Hits,
                      TLeafCounts& PerLeaf) const;
    // Runs Mark(Part, Counted) for Parts parts on up to Takers threads, each
    // counting into leaves of its own, and sums the counts into PerLeaf.
    void CountInParts(size_t Parts, TLeafCounts& PerLeaf,
                      const std::function<void(size_t Part, TLeafCounts& Counted)>& Mark) const;
    void Mark(uint32_t Entry, std::vector<uint64_t>& Hits, TLeafCounts& PerLeaf) const;

    // Tells a filter of this catalogue from one of an earlier one at the same address.
    static inline std::atomic<uint64_t> LastSerial{0};
    uint64_t FSerial;

    THugeArray<TEntry> FEntries;
    THugeArray<char> FText;  // file names, each followed by a NUL
    std::vector<std::string> FDirs;
    TSortedOrder FOrder;
    // Only names found more than once have a chain.
    TCopyChains FCopies;
    // Files added and not yet in order, their Text in FWaitingText.
    std::vector<TEntry> FWaiting;
    std::string FWaitingText;
    std::string FWaitingUpper;  // FWaitingText folded
    std::string_view WaitingUpper(size_t I) const {
        return std::string_view(FWaitingUpper).substr(FWaiting[I].Text, FWaiting[I].NameLength);
    }
    std::string_view WaitingFile(const TEntry& Waiting) const {
        return std::string_view(FWaitingText).substr(Waiting.Text, Waiting.FileLength);
    }
    // How many files may wait, by the catalogue's size. Placing names, the
    // leaves of the ones some places on are fetched, once there are so many
    // leaves that they outgrow the processor's caches: before, each fetch is
    // a search of the leaf done twice, for nothing (a scan's catalogue of
    // 64,000 names took 15% longer with it).
    static constexpr size_t MinWaiting = 256, MaxWaiting = 8192, Ahead = 6, Near = 3, FetchedFrom = 1024;
    // Placing on several threads pays where there are this many files to
    // place, in a catalogue of this many leaves.
    static constexpr size_t PlacedTogether = 1024, LeavesTogether = 256;
    // A file's entry while it is not known whether its name is new.
    static constexpr uint32_t NoEntry = UINT32_MAX;
};
