#pragma once
// A search dialog's catalogue: display names kept in the case-insensitive
// collation (TCollation: bytes after folding a-z to A-Z), no two equal, each
// with the full path of the file it stands for. The first file added under a
// name keeps it; the later files of that name are remembered as the copies it
// shadows.
//
// Entries are numbered in the order they were added and never move: their
// text lives in one append-only buffer. The sorted order is a list of short
// runs; each run holds, beside every entry number, 12 bytes of its folded
// name, so a search probes contiguous memory and an insertion shifts at most
// one run. The bytes are the ones after those that every name the run can
// hold shares: names with a long common beginning are told apart by their
// keys, not by reading the names. A run also counts the characters of its
// names, so a filter for one character is a sum over the runs.
//
// A filter does not list its matches: TMatches counts them per run and finds
// the entries of a row when they are asked for, so a keystroke costs what is
// shown, not what matches. Entries added after a filter are not among its
// matches, and those before keep their rows.
//
// Files added wait to be put in order until some thousands have come or the
// catalogue is next read. In a large catalogue each insertion waits on memory
// for the run it goes in; placing the waiting files together, the runs of the
// next ones are fetched while one is placed. There, many are placed on several
// threads: each looked for while the catalogue is only read, the new ones
// numbered in the order added, then put in their runs by threads that each
// take a part of the order; the runs that filled up split together after.
//
// Not locked: the dialog that owns a catalogue guards it, also while it or a
// TMatches of it is read, since a read may order the files added before it.
#include "finder/CopyChains.h"
#include "finder/HugePages.h"

#include <array>
#include <atomic>
#include <cstdint>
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
    // Fills FRunEntries with the matches of the run Run of the filter.
    void Resolve(size_t Run) const;

    const TUnitCatalogue* FCatalogue = nullptr;
    uint64_t FSerial = 0;
    std::string FText;    // folded
    uint32_t FLimit = 0;  // the entries at the time of the filter
    int FCount = 0;
    // Per run of the filter that holds matches: its first entry, and the matches before it.
    std::vector<uint32_t> FFirst;
    std::vector<int> FBefore;     // one more at the end: FCount
    std::vector<uint64_t> FHits;  // a text of two characters or more: one bit per matching entry
    mutable size_t FResolved = SIZE_MAX;
    mutable std::vector<uint32_t> FRunEntries;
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

    // Matches may hold this catalogue's previous filter, which a longer text
    // holding that one narrows instead of reading every name again.
    void Filter(std::string_view Text, TMatches& Matches) const;

    // Whether a filter's pass reads 32 bytes at a time: TTextScan::UseAvx2().
    static bool& UseAvx2();

    // A filter's pass over a large catalogue, and placing many files in a
    // large one, take up to TThreadPool::Takers() threads.

    // Puts the files waiting in order, if any. Every read calls it first: what
    // it changes is how the catalogue holds its files, not which it holds. A
    // scan calls it last, so that its last files are placed on its own thread.
    void Settle() const {
        if (!FWaiting.empty()) const_cast<TUnitCatalogue*>(this)->PlaceWaiting();
    }

    // Bytes held, for the benchmarks.
    size_t MemoryUsed() const;

    // The first rule of the structure found broken, in one line; empty when
    // all hold: the names ascend across the runs, each run's fence is its last
    // slot, its guides are its slots' keys, its slots are keyed from its skip,
    // which the first and the last run do not have, its counts of characters
    // are a recount, each entry's run is the one that holds it, and no entry
    // is its own copy.
    std::string Verify() const;
    // A seam for the tests: every batch placed is verified, and a broken rule
    // throws std::logic_error with what Verify found.
    static bool& VerifyEachBatch();

private:
    friend class TMatches;
    struct TEntry {
        uint32_t Text;  // offset of the file name in FText
        uint32_t Dir;   // index in FDirs
        uint16_t FileLength;
        uint16_t NameLength;
    };
    // An entry in the sorted order, with 12 bytes of its folded name from its
    // run's skip on, big-endian: most comparisons end in the keys. 16 bytes a slot.
    struct TSlot {
        uint64_t Key0;
        uint32_t Key1;
        uint32_t Entry;
    };
    // A run's slots lie in FSlots, RunSlots of them for each run. It holds one
    // slot more than RunCapacity before it splits, and its counts fit a byte.
    static constexpr size_t RunSlots = 256, RunCapacity = RunSlots - 2, GuideStep = 16;
    // On cache lines of its own: an insertion fetches the first few, which
    // hold its shape and the counts of the characters most names hold.
    struct alignas(64) TRun {
        uint16_t Size = 0;  // slots
        // Every name from the last of the run before (not included) up to the
        // last of this one begins with the same Skip bytes; its keys start after
        // them. The first and the last run have none.
        uint16_t Skip = 0;
        // The first key of every GuideStep-th slot. A search reads these few
        // cache lines and then one stretch of slots, instead of one line a
        // probe: in a large catalogue every probe of a run waits on memory.
        std::array<uint64_t, RunSlots / GuideStep> Guides{};
        // How many names hold each folded character; no more than a run's slots.
        std::array<uint8_t, 256> Holding{};
    };
    static_assert(RunCapacity + 1 <= UINT8_MAX);
    // Where a name is, or would go: the run's place in the order, the slot in it.
    struct TPlace {
        size_t Order;
        size_t At;
        bool Found;
    };

    std::string_view NameOf(uint32_t Entry) const;
    // The slot of a folded name, keyed from byte Skip on.
    static TSlot SlotOf(std::string_view Upper, size_t Skip, uint32_t Entry);
    // Slot against a folded name and its slot's keys, both from byte Skip on.
    int Compare(const TSlot& A, const TSlot& B, std::string_view UpperB, size_t Skip) const;
    TPlace Find(std::string_view Upper) const;
    // A folded name as the runs' bounds are compared with it: its first 12
    // bytes and the 12 after them, as slots.
    struct TSought {
        TSlot Key;
        TSlot More;
        std::string_view Upper;
    };
    static TSought SoughtOf(std::string_view Upper);
    // Whether the last name of the run at Order is below Name.
    bool LastBelow(size_t Order, const TSought& Name) const;
    // Makes a name the last of the run at Order.
    void SetLast(size_t Order, std::string_view Upper, uint32_t Entry);
    // The run (its place in FOrder) in which a name is or would go.
    size_t RunFor(const TSought& Name) const;
    TPlace FindIn(size_t Order, const TSlot& Key, std::string_view Upper) const;
    // Where in the run at Order a name is or would go: between From and To,
    // which it fetches; Key is the name's slot keyed for that run.
    struct TStretch {
        const TSlot* From;
        const TSlot* To;
        TSlot Key;
    };
    TStretch StretchIn(size_t Order, const TSlot& Key, std::string_view Upper) const;
    TPlace Locate(uint32_t Entry) const;
    TSlot* SlotsOf(uint32_t Run) { return FSlots.data() + Run * RunSlots; }
    const TSlot* SlotsOf(uint32_t Run) const { return FSlots.data() + Run * RunSlots; }
    const TSlot& SlotAt(const TPlace& Place) const { return SlotsOf(FOrder[Place.Order])[Place.At]; }
    // The place after Place; false at the end.
    bool Advance(TPlace& Place) const;
    // Puts a name in its run, which may then be one over its capacity.
    void Insert(const TPlace& Place, std::string_view Upper, uint32_t Entry);
    void SplitIfFull(size_t Order);
    // Guides the run's slots from slot At on.
    void Guide(uint32_t Run, size_t At);
    // Splits the run at Order in halves; the upper half is a new run right after it.
    void Split(size_t Order);
    // Count runs made, out of the order; the first one's index.
    uint32_t NewRuns(size_t Count);
    // Moves the upper half of the run at Order into the run UpperId, made for
    // it, leaving the order as it was; the lower half's last name, as in FLast.
    TSlot SplitRun(size_t Order, uint32_t UpperId);
    // Splits the runs at the places FSplits lists, in ascending order, on Takers threads.
    void SplitAll(size_t Takers);
    // Counts the characters of a name, in any letter case.
    static void Count(TRun& Run, std::string_view Name);
    void AddCopy(uint32_t Entry, std::string_view FileName, uint32_t Dir);

    void PlaceWaiting();
    // The waiting files one after the other, or many together on Takers threads.
    void PlaceInTurn();
    void PlaceTogether(size_t Takers);
    // Takes the first FPlacing files off the queue: what was placed is not
    // placed again, should the rest fail.
    void DropPlaced();
    // Lists a waiting file as a new entry, still out of order.
    uint32_t NewEntry(const TEntry& Waiting);
    // Fetch what placing a name in the run at Order reads: the run's first
    // lines; its stretch of slots for the name, and with Moved the slots an
    // insertion there moves.
    void FetchRun(size_t Order) const;
    void FetchStretch(size_t Order, const TSought& Name, bool Moved) const;
    uint32_t DirIndex(std::string_view Dir);
    void MarkText(const std::string& Upper, size_t From, size_t To, std::vector<uint64_t>& Hits,
                  std::vector<uint32_t>& PerRun) const;
    void MarkTextInParts(const std::string& Upper, size_t From, std::vector<uint64_t>& Hits,
                         std::vector<uint32_t>& PerRun) const;
    void Mark(uint32_t Entry, std::vector<uint64_t>& Hits, std::vector<uint32_t>& PerRun) const;

    // Tells a filter of this catalogue from one of an earlier one at the same address.
    static inline std::atomic<uint64_t> LastSerial{0};
    uint64_t FSerial;

    std::vector<TEntry, THugePages<TEntry>> FEntries;
    std::basic_string<char, std::char_traits<char>, THugePages<char>> FText;  // file names, each followed by a NUL
    std::vector<std::string> FDirs;
    std::vector<TRun, THugePages<TRun>> FRuns;  // in the order made
    std::vector<TSlot, THugePages<TSlot>> FSlots;
    std::vector<uint32_t> FOrder;  // FRuns in the collation's order
    std::vector<TSlot> FLast;      // each run's last name, in FOrder's order
    // The 12 bytes after those of each run's last name, by run: names that
    // share their first 12 bytes are common enough that reading a run's last
    // name for them would be a wait on memory in most searches. Kept apart,
    // since a split moves half of FLast.
    std::vector<TSlot> FLastMore;
    std::vector<uint32_t, THugePages<uint32_t>> FRunOf;  // each entry's run, an index in FRuns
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
    // runs of the ones some places on are fetched.
    static constexpr size_t MinWaiting = 256, MaxWaiting = 8192, Ahead = 6, Near = 3;
    // Placing on several threads pays where there are this many files to
    // place, in a catalogue of this many runs.
    static constexpr size_t PlacedTogether = 1024, RunsTogether = 256;
    // While they are placed: the names waiting, the runs found for them, and
    // the one being placed.
    std::vector<TSought> FSought;
    std::vector<size_t> FWaitingRuns;
    size_t FPlacing = 0;
    // Placing together: each name's entry (found, or new), and whether it is
    // listed, a copy, or left until its run splits; a table of the first file
    // of each new name; the new names by part of the order.
    static constexpr uint32_t NoEntry = UINT32_MAX;
    enum class TKind : uint8_t { Copy, New, Later };
    std::vector<uint32_t> FWaitingEntries;
    std::vector<TKind> FWaitingKind;
    std::vector<uint32_t> FFirstOfName, FPartStarts, FByPart;
    std::vector<size_t> FSplits;  // the runs that filled up
    std::vector<TSlot> FSplitLasts;
};
