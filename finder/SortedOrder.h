#pragma once
// The catalogue's entries in the collation's order: a two-level B+-tree. Its
// leaves hold up to LeafCapacity slots, each an entry's number beside 12
// bytes of its folded name (its keys), so a search probes contiguous memory
// and an insertion shifts at most one leaf. A leaf's keys start after the
// bytes that every name it can hold shares (its skip): names with a long
// common beginning are told apart by their keys, not by reading the names.
// Above the leaves, each leaf's last name (its fence) is kept with its first
// 24 folded bytes, so that finding a name's leaf reads no name in most
// searches; a leaf's guides, the first key of every GuideStep-th slot, bound
// the stretch of its slots a search reads. A leaf that fills up splits in
// halves, the upper half a new leaf right after it.
//
// The order reads the names of the entries it holds from TEntryNames, which
// the catalogue hands it with each call: it keeps numbers, not names.
#include "finder/HugePages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An entry of the catalogue: its file name in the catalogue's text, its folder.
struct TCatalogueEntry {
    uint32_t Text;  // offset of the file name in the text
    uint32_t Dir;   // index in the catalogue's folders
    uint16_t FileLength;
    uint16_t NameLength;
};

// The names the order reads: a view of the catalogue's entries and text,
// made afresh for each call, since both grow.
struct TEntryNames {
    const TCatalogueEntry* Entries;
    const char* Text;
    std::string_view NameOf(uint32_t Entry) const {
        const TCatalogueEntry& E = Entries[Entry];
        return std::string_view(Text + E.Text, E.NameLength);
    }
};

class TSortedOrder {
public:
    // An entry in a leaf, with 12 bytes of its folded name from its leaf's
    // skip on, big-endian: most comparisons end in the keys. 16 bytes a slot.
    struct TSlot {
        uint64_t Key0;
        uint32_t Key1;
        uint32_t Entry;
    };
    // A leaf's slots lie in FSlots, LeafSlots of them for each leaf. It holds
    // one slot more than LeafCapacity before it splits, and its counts fit a byte.
    static constexpr size_t LeafSlots = 256, LeafCapacity = LeafSlots - 2, GuideStep = 16;
    // On cache lines of its own: an insertion fetches the first few, which
    // hold its shape and the counts of the characters most names hold.
    struct alignas(64) TLeaf {
        uint16_t Size = 0;  // slots
        // Every name from the fence of the leaf before (not included) up to
        // this leaf's fence begins with the same Skip bytes; its keys start
        // after them. The first and the last leaf have none.
        uint16_t Skip = 0;
        // The first key of every GuideStep-th slot. A search reads these few
        // cache lines and then one stretch of slots, instead of one line a
        // probe: in a large catalogue every probe of a leaf waits on memory.
        std::array<uint64_t, LeafSlots / GuideStep> Guides{};
        // How many of its names hold each folded character; no more than a leaf's slots.
        std::array<uint8_t, 256> Characters{};
    };
    static_assert(LeafCapacity + 1 <= UINT8_MAX);
    // Where a name is, or would go: the leaf's place in the order, the slot in it.
    struct TPlace {
        size_t Order;
        size_t At;
        bool Found;
    };
    // A folded name as the fences are compared with it: its first 12 bytes
    // and the 12 after them, as slots.
    struct TSought {
        TSlot Key;
        TSlot More;
        std::string_view Upper;
    };

    // The slot of a folded name, keyed from byte Skip on.
    static TSlot SlotOf(std::string_view Upper, size_t Skip, uint32_t Entry);
    static TSought SoughtOf(std::string_view Upper);

    bool Empty() const { return FOrder.empty(); }
    size_t LeafCount() const { return FOrder.size(); }
    // Leaves by number, as made; FOrder[Order] is the number of the leaf at Order.
    size_t LeavesMade() const { return FLeaves.size(); }
    const TLeaf& Leaf(uint32_t Id) const { return FLeaves[Id]; }
    uint32_t LeafAt(size_t Order) const { return FOrder[Order]; }
    const TSlot* SlotsOf(uint32_t Id) const { return FSlots.data() + Id * LeafSlots; }
    const TSlot& SlotAt(const TPlace& Place) const { return SlotsOf(FOrder[Place.Order])[Place.At]; }
    // The leaf (by number) that holds the entry.
    uint32_t LeafOf(uint32_t Entry) const { return FLeafOf[Entry]; }
    void FetchLeafOf(uint32_t Entry) const { __builtin_prefetch(&FLeafOf[Entry]); }
    bool Full(size_t Order) const { return FLeaves[FOrder[Order]].Size > LeafCapacity; }

    TPlace Find(const TEntryNames& Names, std::string_view Upper) const;
    TPlace Locate(const TEntryNames& Names, uint32_t Entry) const;
    // The leaf (its place in the order) in which a name is or would go.
    size_t LeafFor(const TEntryNames& Names, const TSought& Name) const;
    // Whether the fence of the leaf at Order is below Name.
    bool FenceBelow(const TEntryNames& Names, size_t Order, const TSought& Name) const;
    TPlace FindIn(const TEntryNames& Names, size_t Order, const TSlot& Key, std::string_view Upper) const;
    // Slot against a folded name and its slot's keys, both from byte Skip on.
    int Compare(const TEntryNames& Names, const TSlot& A, const TSlot& B, std::string_view UpperB, size_t Skip) const;
    // The place after Place; false at the end.
    bool Advance(TPlace& Place) const;

    // Fetch what placing a name in the leaf at Order reads: the leaf's first
    // lines; its stretch of slots for the name, and with Moved the slots an
    // insertion there moves.
    void FetchLeaf(size_t Order) const;
    void FetchStretch(size_t Order, const TSought& Name, bool Moved) const;

    // A new entry, in no leaf yet.
    void AddEntry() { FLeafOf.push_back(0); }
    // Room for Entries more entries and Leaves more leaves, had before a batch
    // is placed so that nothing fails between numbering and ordering it.
    void Reserve(size_t Entries, size_t Leaves);
    // Puts a name in its leaf, which may then be one over its capacity.
    void Insert(const TPlace& Place, std::string_view Upper, uint32_t Entry);
    // Splits the leaf at Order in halves; the upper half is a new leaf right after it.
    void Split(const TEntryNames& Names, size_t Order);
    // Splits the leaves at the places Splits lists, in ascending order, on Takers threads.
    void SplitAll(const TEntryNames& Names, const std::vector<size_t>& Splits, size_t Takers);

    // The entries in order.
    std::vector<int> SortedEntries() const;
    size_t MemoryUsed() const;
    // The first rule found broken, in one line; empty when all hold: see TUnitCatalogue::Verify.
    std::string Verify(const TEntryNames& Names, size_t Entries) const;

private:
    TSlot* SlotsOf(uint32_t Id) { return FSlots.data() + Id * LeafSlots; }
    struct TStretch {
        const TSlot* From;
        const TSlot* To;
        TSlot Key;
    };
    // Where in the leaf at Order a name is or would go: between From and To,
    // which it fetches; Key is the name's slot keyed for that leaf.
    TStretch StretchIn(size_t Order, const TSlot& Key, std::string_view Upper) const;
    // Makes a name the fence of the leaf at Order.
    void SetFence(size_t Order, std::string_view Upper, uint32_t Entry);
    // Guides the leaf's slots from slot At on.
    void Guide(uint32_t Id, size_t At);
    // Count leaves made, out of the order; the first one's number.
    uint32_t NewLeaves(size_t Count);
    // Moves the upper half of the leaf at Order into the leaf UpperId, made
    // for it, leaving the order as it was; the lower half's fence.
    TSlot SplitLeaf(const TEntryNames& Names, size_t Order, uint32_t UpperId);
    // Counts the characters of a name, in any letter case.
    static void CountCharacters(TLeaf& Leaf, std::string_view Name);

    THugeArray<TLeaf> FLeaves;  // in the order made
    THugeArray<TSlot> FSlots;
    std::vector<uint32_t> FOrder;  // FLeaves in the collation's order
    std::vector<TSlot> FFences;    // each leaf's last name, in FOrder's order
    // The 12 bytes after those of each leaf's fence, by leaf: names that
    // share their first 12 bytes are common enough that reading a fence's
    // name for them would be a wait on memory in most searches. Kept apart,
    // since a split moves half of FFences.
    std::vector<TSlot> FFenceTails;
    THugeArray<uint32_t> FLeafOf;     // each entry's leaf
    std::vector<TSlot> FSplitFences;  // while splitting many: the lower halves' fences
};
