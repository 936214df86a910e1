#pragma once
// A search dialog's catalogue: display names kept in the case-insensitive
// collation (CompareText: bytes after folding a-z to A-Z), no two equal, each
// with the full path of the file it stands for. The first file added under a
// name keeps it.
//
// Entries are numbered in the order they were added and never move: the text
// lives in append-only buffers, and the sorted order is a list of short runs
// of entry numbers (an insertion shifts at most one run), searched by binary
// search both to find a name and to find where a new one goes. Nothing ever
// rehashes or re-sorts the whole catalogue, so no single insertion takes long.
// Each name's upper-case form is kept once, beside the others, so a filter is
// one pass over one buffer and allocates nothing per name.
//
// Not locked: the dialog that owns a catalogue guards it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TUnitCatalogue {
public:
    // Adds the file FileName (a name with extension) found in Dir (ending in the
    // delimiter) under its display name: the file name, or without KeepExtension
    // the file name less everything from its last '.'. False, and nothing
    // changed, when an equal display name is present.
    bool Add(std::string_view FileName, std::string_view Dir, bool KeepExtension);
    void Clear();

    int Count() const { return int(FEntries.size()); }
    // The entry whose display name equals Name ignoring the case of a to z; -1 when none.
    int IndexOf(std::string_view Name) const;
    std::string_view UnitName(int Entry) const;
    std::string UnitPath(int Entry) const;
    // The entries in the collation's order.
    std::vector<int> SortedEntries() const;

    // The entries whose display names contain Text ignoring the case of a to z,
    // in the collation's order. An empty text is in no name. Entries keeps its
    // capacity from one filter to the next.
    void Filter(std::string_view Text, std::vector<uint32_t>& Entries) const;
    // The first of Entries (in the collation's order) whose display name begins
    // with Text ignoring the case of a to z; -1 when none does.
    int IndexOfPrefix(const std::vector<uint32_t>& Entries, std::string_view Text) const;

    // Bytes held, for the benchmarks.
    size_t MemoryUsed() const;

private:
    struct TEntry {
        uint32_t Text;  // offset of the file name in FText
        uint32_t Dir;   // index in FDirs
        uint16_t FileLength;
        uint16_t NameLength;
        uint64_t Key[2];  // the first 16 bytes of the upper-case name, big-endian: most compares end here
    };
    static constexpr size_t RunCapacity = 512;

    // Where a name with this upper-case form is, or would go.
    struct TPlace {
        size_t Run;
        size_t At;
        bool Found;
    };

    std::string_view UpperName(uint32_t Entry) const;
    bool Less(uint32_t A, uint32_t B) const;
    int Compare(uint32_t A, std::string_view UpperB, const uint64_t* KeyB) const;
    TPlace Find(std::string_view Upper) const;
    // Set the bit in FHits of every entry whose name holds the letter or the
    // text; answer how many they set.
    size_t MarkLetter(char Letter) const;
    // Where the name after Entry's begins in FUpper (its end for the last).
    size_t NextName(size_t Entry) const;
    // The entry whose upper-case name holds Offset, From or after.
    size_t EntryHolding(size_t Offset, size_t From) const;
    size_t MarkText(const std::string& U) const;
    void Insert(const TPlace& Place, uint32_t Entry);

    std::vector<TEntry> FEntries;
    std::string FText;   // file names
    std::string FUpper;  // upper-case display names, each followed by a NUL
    // Where each entry's upper-case name begins in FUpper, apart from the
    // entries, so that a filter's pass reads little besides FUpper.
    std::vector<uint32_t> FUpperAt;
    std::vector<std::string> FDirs;
    std::vector<std::vector<uint32_t>> FRuns;  // the sorted order, in runs of at most RunCapacity
    mutable std::vector<uint64_t> FHits;       // scratch of Filter: one bit per entry
};
