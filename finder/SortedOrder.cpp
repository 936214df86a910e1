/*
 * Finds, inserts and splits in a list of leaves sorted by folded name. A search picks a leaf by
 * its fence, narrows it to a few slots by its guides, then bisects on the slots' keys, reading a
 * stored name just where the keys tie. Insert takes the place that search gave, and a leaf left
 * over capacity must be split before it takes another name. FOrder and FFences run by place in the
 * order, while leaves, slots and fence tails run by leaf number, so a split shifts two small
 * tables and leaves other leaves' slots alone.
 */
#include "finder/SortedOrder.h"

#include "finder/Collation.h"
#include "platform/rtl/ThreadPool.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Packs 12 bytes of the name into two integers, so that comparing the integers compares the bytes.
// "README.TXT" with Skip 0 gives Key0 from "README.T" and Key1 from "XT" and two NULs.
TSortedOrder::TSlot TSortedOrder::SlotOf(std::string_view Upper, size_t Skip, uint32_t Entry) {
    return TSlot{TCollation::Key(Upper, Skip, 8), uint32_t(TCollation::Key(Upper, Skip + 8, 4)), Entry};
}

void TSortedOrder::SetFence(size_t Order, std::string_view Upper, uint32_t Entry) {
    FFences[Order] = SlotOf(Upper, 0, Entry);
    // Indexed by leaf number, not by place: the tail stays put when a split shifts FFences.
    FFenceTails[FOrder[Order]] = SlotOf(Upper, 12, Entry);
}

// Both slots must be keyed from the same Skip, and the two names must already agree in the bytes
// before it, since those are not compared here.
int TSortedOrder::Compare(const TEntryNames& Names, const TSlot& A, const TSlot& B, std::string_view UpperB,
                          size_t Skip) const {
    if (A.Key0 != B.Key0) return A.Key0 < B.Key0 ? -1 : 1;
    if (A.Key1 != B.Key1) return A.Key1 < B.Key1 ? -1 : 1;
    // Equal keys that end in a NUL end both names: no name holds one.
    if ((A.Key1 & 0xFF) == 0) return 0;
    // All 12 key bytes are equal and the names may go on, so the stored name is read from the
    // first byte the keys do not cover.
    return TCollation::Compare(Names.NameOf(A.Entry), UpperB, Skip + 12);
}

TSortedOrder::TPlace TSortedOrder::Find(const TEntryNames& Names, std::string_view Upper) const {
    // Place 0, 0 is also what Insert needs to put the first name in the leaf it makes.
    if (FOrder.empty()) return TPlace{0, 0, false};
    const TSought Name = SoughtOf(Upper);
    return FindIn(Names, LeafFor(Names, Name), Name.Key, Upper);
}

bool TSortedOrder::FenceBelow(const TEntryNames& Names, size_t Order, const TSought& Name) const {
    const TSlot& Last = FFences[Order];
    if (Last.Key0 != Name.Key.Key0) return Last.Key0 < Name.Key.Key0;
    if (Last.Key1 != Name.Key.Key1) return Last.Key1 < Name.Key.Key1;
    // Tied on bytes 0 to 11, the search goes on to the tail with bytes 12 to 23, and Compare reads
    // the fence's name from byte 24 if those tie too. A key ending in a NUL means the names are
    // equal, so the fence is not below.
    return (Last.Key1 & 0xFF) != 0 && Compare(Names, FFenceTails[FOrder[Order]], Name.More, Name.Upper, 12) < 0;
}

TSortedOrder::TSought TSortedOrder::SoughtOf(std::string_view Upper) {
    return TSought{SlotOf(Upper, 0, 0), SlotOf(Upper, 12, 0), Upper};
}

// Needs at least one leaf: with none, the step back from the end would wrap around.
size_t TSortedOrder::LeafFor(const TEntryNames& Names, const TSought& Name) const {
    // The first leaf whose fence is not below this name, else the last leaf.
    const size_t Order = size_t(std::partition_point(FFences.begin(), FFences.end(),
                                                     [&](const TSlot& Last) {
                                                         // The fence's place is worked out from its address,
                                                         // because FenceBelow needs it to reach the tail.
                                                         return FenceBelow(Names, size_t(&Last - FFences.data()), Name);
                                                     }) -
                                FFences.begin());
    return Order == FFences.size() ? Order - 1 : Order;
}

TSortedOrder::TStretch TSortedOrder::StretchIn(size_t Order, const TSlot& Key, std::string_view Upper) const {
    // The name lies between the leaf's fences, so it begins with the bytes its keys skip.
    const uint32_t Id = FOrder[Order];
    const TLeaf& Leaf = FLeaves[Id];
    const TSlot* const Slots = SlotsOf(Id);
    // The key passed in starts at byte 0, so it serves as it is only in a leaf that skips nothing.
    const TSlot LeafKey = Leaf.Skip ? SlotOf(Upper, Leaf.Skip, 0) : Key;
    // The guides below the name's first key, and those not above it, bound
    // the stretch of slots where it is or would go.
    const size_t Size = Leaf.Size;
    size_t Below = 0, NotAbove = 0;
    // Guides ascend, so counting them gives the same answer as a search, with no branch to
    // mispredict.
    for (size_t G = 0; G * GuideStep < Size; ++G) {
        Below += Leaf.Guides[G] < LeafKey.Key0;
        NotAbove += Leaf.Guides[G] <= LeafKey.Key0;
    }
    // The last guide below the key rules out its own slot and all before it; the first guide above
    // the key rules out what follows it. With 40 slots, guides stand at slots 0, 16 and 32. A key
    // between the second and third gives Below = NotAbove = 2, so slots 17 to 31 are searched. A
    // key equal to the second gives 1 and 2, so slots 1 to 31.
    const TSlot* const From = Slots + (Below ? (Below - 1) * GuideStep + 1 : 0);
    const TSlot* const To = Slots + std::min(Size, NotAbove * GuideStep);
    // Four 16-byte slots fill a cache line. The fetch stops after 16 lines, however long a run of
    // equal guides makes the stretch.
    for (const TSlot* Line = From; Line < To && Line < From + 64; Line += 4) __builtin_prefetch(Line);
    return TStretch{From, To, LeafKey};
}

TSortedOrder::TPlace TSortedOrder::FindIn(const TEntryNames& Names, size_t Order, const TSlot& Key,
                                          std::string_view Upper) const {
    const TLeaf& Leaf = FLeaves[FOrder[Order]];
    const TSlot* const Slots = SlotsOf(FOrder[Order]);
    const TStretch S = StretchIn(Order, Key, Upper);
    const size_t At =
        size_t(std::partition_point(
                   S.From, S.To, [&](const TSlot& Slot) { return Compare(Names, Slot, S.Key, Upper, Leaf.Skip) < 0; }) -
               Slots);
    // At can be one past the last slot, so it is checked before the slot is read.
    return TPlace{Order, At, At < Leaf.Size && Compare(Names, Slots[At], S.Key, Upper, Leaf.Skip) == 0};
}

TSortedOrder::TPlace TSortedOrder::Locate(const TEntryNames& Names, uint32_t Entry) const {
    return Find(Names, TCollation::Folded(Names.NameOf(Entry)));
}

bool TSortedOrder::Advance(TPlace& Place) const {
    // At the end, Place is left at slot 0 of the place after the last leaf.
    ++Place.At;
    while (Place.Order < FOrder.size() && Place.At >= FLeaves[FOrder[Place.Order]].Size) {
        ++Place.Order;
        Place.At = 0;
    }
    return Place.Order < FOrder.size();
}

void TSortedOrder::CountCharacters(TLeaf& Leaf, std::string_view Name) {
    // The name's characters as a set first: a set kept in memory would make
    // every character wait on the one before. Names, folded, hold hardly any
    // character outside space to underscore, which one word holds.
    constexpr uint8_t Low = 0x20;
    // Bytes below 0x20 wrap to high values, so one test of the top two bits catches what lies on
    // either side of the 64 characters.
    static constexpr auto Above = [] {  // each byte folded, less Low
        std::array<uint8_t, 256> Table{};
        for (size_t C = 0; C < 256; ++C) Table[C] = uint8_t(TCollation::Folded(char(C)) - Low);
        return Table;
    }();
    uint64_t Seen = 0;
    uint8_t Outside = 0;
    for (const char C : Name) {
        const uint8_t At = Above[uint8_t(C)];
        // Folded 'A', 0x41, is 0x21 in the table and sets bit 33. A character outside the range
        // sets a wrong bit here, which is why the slow path below starts over from the name.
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
        uint8_t* const Counts = Leaf.Characters.data() + Low;
        // Bit 33 is bit 1 of byte 4: Spread[2] is 0x100, which adds one to the second of the
        // counts from 32 on, that of 0x41. This relies on little-endian words, where byte 1 of the
        // word is the one at address 1.
        for (size_t Byte = 0; Byte < 8; ++Byte) {
            uint64_t Eight;
            std::memcpy(&Eight, Counts + 8 * Byte, 8);
            Eight += Spread[(Seen >> (8 * Byte)) & 0xFF];
            std::memcpy(Counts + 8 * Byte, &Eight, 8);
        }
        return;
    }
    // The full range, in four words of 64 characters. As above, a character repeated in the name
    // counts once, since SplitLeaf and Verify rely on counts of names, not of occurrences.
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
        for (uint64_t Bits = Words[W]; Bits; Bits &= Bits - 1)
            ++Leaf.Characters[W * 64 + size_t(__builtin_ctzll(Bits))];
}

// Place must come from a search made for this name since the last change to the order, and Entry
// must already have been added with AddEntry.
void TSortedOrder::Insert(const TPlace& Place, std::string_view Upper, uint32_t Entry) {
    if (FOrder.empty()) {
        FLeaves.emplace_back();
        FSlots.resize(LeafSlots);
        // The order must list the leaf before SetFence, which looks up the leaf's number there.
        FOrder.push_back(0);
        FFences.emplace_back();
        FFenceTails.emplace_back();
        SetFence(0, Upper, Entry);
    }
    const uint32_t Id = FOrder[Place.Order];
    TLeaf& Leaf = FLeaves[Id];
    TSlot* const Slots = SlotsOf(Id);
    // The move uses the size before the insertion. At 254 slots it fills the spare one, leaving
    // 255 for a split to halve.
    std::memmove(Slots + Place.At + 1, Slots + Place.At, (Leaf.Size - Place.At) * sizeof(TSlot));
    Slots[Place.At] = SlotOf(Upper, Leaf.Skip, Entry);
    ++Leaf.Size;
    // Comes after the size has grown, so that a new guide is made too: inserting at slot 3 of a
    // leaf of 16 pushes a slot to 16, which needs Guides[1].
    Guide(Id, Place.At);
    FLeafOf[Entry] = Id;
    CountCharacters(Leaf, Upper);
    // Only the last leaf grows at its end, and it skips nothing.
    if (Place.At + 1 == Leaf.Size) SetFence(Place.Order, Upper, Entry);
}

void TSortedOrder::Guide(uint32_t Id, size_t At) {
    const TSlot* const Slots = SlotsOf(Id);
    TLeaf& Leaf = FLeaves[Id];
    // Starts at the first guided slot at or after At; guides before it still match their slots.
    for (size_t G = (At + GuideStep - 1) / GuideStep; G * GuideStep < Leaf.Size; ++G)
        Leaf.Guides[G] = Slots[G * GuideStep].Key0;
}

// Growing can move the arrays, so references into them are to be taken after this call. Until the
// new numbers are put in FOrder, the tables disagree in size.
uint32_t TSortedOrder::NewLeaves(size_t Count) {
    const uint32_t First = uint32_t(FLeaves.size());
    FLeaves.resize(First + Count);
    FSlots.resize(FLeaves.size() * LeafSlots);
    FFenceTails.resize(FLeaves.size());
    return First;
}

TSortedOrder::TSlot TSortedOrder::SplitLeaf(const TEntryNames& Names, size_t Order, uint32_t UpperId) {
    const uint32_t Id = FOrder[Order];
    TLeaf &Lower = FLeaves[Id], &Upper = FLeaves[UpperId];
    // A leaf of 255 keeps 127 slots and gives up 128.
    const size_t Half = Lower.Size / 2;
    Upper.Size = uint16_t(Lower.Size - Half);
    Lower.Size = uint16_t(Half);
    TSlot* const Moved = SlotsOf(UpperId);
    std::memcpy(Moved, SlotsOf(Id) + Half, Upper.Size * sizeof(TSlot));
    // The upper half's names lie above the lower half's last, up to the leaf's
    // fence, and begin with what those two share; a last leaf's names go on
    // without a bound. The lower half keeps its skip, which its names share still.
    const uint32_t LowerLastEntry = SlotsOf(Id)[Half - 1].Entry;
    const std::string_view LowerLast = Names.NameOf(LowerLastEntry);
    // FOrder must still be as it was before the split, or a last leaf would not be known as one.
    // If the lower half ends in "IMG_0412.JPG" and the fence is "IMG_0980.JPG", they share
    // "IMG_0": the skip is 5 and the first key starts at "412.JPG".
    if (Order + 1 < FOrder.size()) {
        const std::string_view Last = Names.NameOf(FFences[Order].Entry);
        Upper.Skip = uint16_t(TCollation::Shared(LowerLast, Last));
    }
    // The moved names are read anyway, to count their characters, so their
    // keys are made again after the new skip. Their text is scattered over
    // the catalogue: all of it is fetched first, their entries and then the
    // text, so that the waits overlap.
    for (size_t I = 0; I < Upper.Size; ++I) {
        __builtin_prefetch(&Names.Entries[Moved[I].Entry]);
        __builtin_prefetch(&FLeafOf[Moved[I].Entry], 1);
    }
    for (size_t I = 0; I < Upper.Size; ++I) __builtin_prefetch(Names.Text + Names.Entries[Moved[I].Entry].Text);
    for (size_t I = 0; I < Upper.Size; ++I) {
        const std::string_view Name = Names.NameOf(Moved[I].Entry);
        CountCharacters(Upper, Name);
        Moved[I] = SlotOf(Name, Upper.Skip, Moved[I].Entry);
        FLeafOf[Moved[I].Entry] = UpperId;
    }
    Guide(UpperId, 0);
    // The old counts covered both halves, so subtracting the moved names' counts leaves those of
    // the lower half without reading its names.
    for (size_t C = 0; C < Lower.Characters.size(); ++C)
        Lower.Characters[C] = uint8_t(Lower.Characters[C] - Upper.Characters[C]);
    // The old fence now ends the upper half, so its tail is copied there before the lower half's
    // overwrites it.
    FFenceTails[UpperId] = FFenceTails[Id];
    FFenceTails[Id] = SlotOf(LowerLast, 12, LowerLastEntry);
    return SlotOf(LowerLast, 0, LowerLastEntry);
}

void TSortedOrder::Split(const TEntryNames& Names, size_t Order) {
    const uint32_t UpperId = NewLeaves(1);
    const TSlot LowerLast = SplitLeaf(Names, Order, UpperId);
    FOrder.insert(FOrder.begin() + std::ptrdiff_t(Order) + 1, UpperId);
    // The old fence is doubled, for the upper half, and then its first copy gives way to the lower
    // half's fence.
    FFences.insert(FFences.begin() + std::ptrdiff_t(Order) + 1, FFences[Order]);
    FFences[Order] = LowerLast;
}

// The places must be distinct as well as ascending, for two splits of one leaf would write the
// same slots.
void TSortedOrder::SplitAll(const TEntryNames& Names, const std::vector<size_t>& Splits, size_t Takers) {
    // All memory is had first, so that nothing fails between splitting the
    // leaves and putting their halves in order.
    const size_t K = Splits.size(), R = FOrder.size();
    if (K == 0) return;
    const uint32_t First = NewLeaves(K);
    FOrder.reserve(R + K);
    FFences.reserve(R + K);
    FSplitFences.resize(K);
    // Each split writes just its own two leaves, their tails and the leaf numbers of the entries
    // it moves. FOrder and FFences are only read meanwhile, so the new fences wait in
    // FSplitFences.
    TThreadPool::Shared().ForEachPart(
        K, Takers, [&](size_t J, size_t) { FSplitFences[J] = SplitLeaf(Names, Splits[J], First + uint32_t(J)); });
    FOrder.resize(R + K);
    FFences.resize(R + K);
    // From the last leaf split down, the leaves after it move on by one place
    // for each split at or before it.
    size_t End = R;
    // With leaves a b c d and splits at 1 and 3, the second split puts d at 4 and its half at 5;
    // the first then moves c to 3 and puts its half at 2, giving a b b' c d d'. Going down, no
    // leaf is overwritten before it has moved.
    for (size_t J = K; J-- > 0;) {
        const size_t At = Splits[J];
        std::memmove(&FOrder[At + J + 2], &FOrder[At + 1], (End - At - 1) * sizeof(FOrder[0]));
        std::memmove(&FFences[At + J + 2], &FFences[At + 1], (End - At - 1) * sizeof(FFences[0]));
        FOrder[At + J + 1] = First + uint32_t(J);
        // Must precede the write of the lower half's fence: for J = 0 that lands on FFences[At]
        // itself.
        FFences[At + J + 1] = FFences[At];
        FOrder[At + J] = FOrder[At];
        FFences[At + J] = FSplitFences[J];
        End = At;
    }
}

void TSortedOrder::FetchLeaf(size_t Order) const {
    // Its size, skip and guides, and the counts of the characters names hold most.
    const char* const Leaf = reinterpret_cast<const char*>(&FLeaves[FOrder[Order]]);
    for (size_t Line = 0; Line < offsetof(TLeaf, Characters) + 0x60; Line += 64) __builtin_prefetch(Leaf + Line);
}

void TSortedOrder::FetchStretch(size_t Order, const TSought& Name, bool Moved) const {
    const TStretch S = StretchIn(Order, Name.Key, Name.Upper);
    if (!Moved) return;
    const TSlot* const End = SlotsOf(FOrder[Order]) + FLeaves[FOrder[Order]].Size;
    // An insertion shifts the slots up to the leaf's end. StretchIn has fetched the stretch,
    // commonly 15 slots, so this carries on from the 16th after its start.
    for (const TSlot* Line = S.From + 16; Line < End; Line += 4) __builtin_prefetch(Line);
}

void TSortedOrder::Reserve(size_t Entries, size_t Leaves) {
    ReserveMore(FLeafOf, Entries);
    ReserveMore(FLeaves, Leaves);
    ReserveMore(FSlots, Leaves * LeafSlots);
    ReserveMore(FFenceTails, Leaves);
    ReserveMore(FOrder, Leaves);
    ReserveMore(FFences, Leaves);
    // Not added to what is there, unlike the others: each SplitAll fills it anew from the start.
    FSplitFences.reserve(Leaves);
}

std::vector<int> TSortedOrder::SortedEntries() const {
    std::vector<int> Sorted;
    Sorted.reserve(FLeafOf.size());
    for (const uint32_t Id : FOrder)
        for (size_t At = 0; At < FLeaves[Id].Size; ++At) Sorted.push_back(int(SlotsOf(Id)[At].Entry));
    return Sorted;
}

size_t TSortedOrder::MemoryUsed() const {
    return HeldBytes(FLeaves) + HeldBytes(FSlots) + HeldBytes(FOrder) + HeldBytes(FFences) + HeldBytes(FFenceTails) +
           HeldBytes(FLeafOf) + HeldBytes(FSplitFences);
}

std::string TSortedOrder::Verify(const TEntryNames& Names, size_t Entries) const {
    const auto Fault = [](const std::string& What, size_t Order) {
        return "leaf " + std::to_string(Order) + " in the order: " + What;
    };
    // Checked first, because the indexing below relies on these sizes. An empty order with no
    // entries passes.
    if (FFences.size() != FOrder.size() || FFenceTails.size() != FLeaves.size() ||
        FSlots.size() != FLeaves.size() * LeafSlots || FOrder.size() != FLeaves.size() || FLeafOf.size() != Entries)
        return "the leaves' tables disagree in size";
    std::vector<bool> LeafSeen(FLeaves.size()), EntrySeen(Entries);
    size_t Slots = 0;
    std::string Previous, Upper;
    bool First = true;
    for (size_t Order = 0; Order < FOrder.size(); ++Order) {
        const uint32_t Id = FOrder[Order];
        if (Id >= FLeaves.size() || LeafSeen[Id]) return Fault("not a leaf, or one listed twice", Order);
        LeafSeen[Id] = true;
        const TLeaf& Leaf = FLeaves[Id];
        if (Leaf.Size == 0 || Leaf.Size > LeafCapacity)
            return Fault("holds " + std::to_string(Leaf.Size) + " slots", Order);
        if (Leaf.Skip != 0 && (Order == 0 || Order + 1 == FOrder.size()))
            return Fault("the first or the last leaf skips " + std::to_string(Leaf.Skip) + " bytes", Order);
        // Kept aside, since Previous moves on with each name and the check of the skip needs the
        // fence of the leaf before.
        const std::string PreviousLast = Previous;
        std::array<uint8_t, 256> Characters{};
        for (size_t At = 0; At < Leaf.Size; ++At) {
            const TSlot& Slot = SlotsOf(Id)[At];
            const std::string Where = " at slot " + std::to_string(At);
            if (Slot.Entry >= Entries || EntrySeen[Slot.Entry]) return Fault("no entry, or one twice" + Where, Order);
            EntrySeen[Slot.Entry] = true;
            ++Slots;
            if (FLeafOf[Slot.Entry] != Id) return Fault("its entry's leaf is another" + Where, Order);
            TCollation::Fold(Names.NameOf(Slot.Entry), Upper);
            // Strictly ascending, so two entries whose folded names are equal are a fault. First
            // spares the very first name, which has none before it.
            if (!First && !(Previous < Upper)) return Fault("the names do not ascend" + Where, Order);
            First = false;
            const TSlot Keyed = SlotOf(Upper, Leaf.Skip, Slot.Entry);
            if (Slot.Key0 != Keyed.Key0 || Slot.Key1 != Keyed.Key1) return Fault("a slot's keys" + Where, Order);
            if (At % GuideStep == 0 && Leaf.Guides[At / GuideStep] != Slot.Key0)
                return Fault("a guide is not its slot's key" + Where, Order);
            std::array<bool, 256> Seen{};
            for (const char C : Upper)
                if (!std::exchange(Seen[uint8_t(C)], true)) ++Characters[uint8_t(C)];
            // Previous now holds this name, and Upper gets the old buffer to fold the next one
            // into. After the loop Previous is the leaf's last name, which its fence must match.
            Previous.swap(Upper);
        }
        if (Characters != Leaf.Characters) return Fault("its counts of characters are not a recount", Order);
        const TSlot& Last = SlotsOf(Id)[Leaf.Size - 1];
        const TSlot Fence = SlotOf(Previous, 0, Last.Entry), FenceMore = SlotOf(Previous, 12, Last.Entry);
        if (FFences[Order].Key0 != Fence.Key0 || FFences[Order].Key1 != Fence.Key1 ||
            FFences[Order].Entry != Last.Entry || FFenceTails[Id].Key0 != FenceMore.Key0 ||
            FFenceTails[Id].Key1 != FenceMore.Key1)
            return Fault("its fence is not its last slot", Order);
        // Every name between the fence before and this one shares what this leaf skips.
        if (Leaf.Skip != 0 && (PreviousLast.size() < Leaf.Skip || Previous.size() < Leaf.Skip ||
                               PreviousLast.compare(0, Leaf.Skip, Previous, 0, Leaf.Skip) != 0))
            return Fault("its fences do not share the bytes it skips", Order);
    }
    // No entry was met twice, so an equal count proves that each one is in a leaf.
    if (Slots != Entries) return "an entry is in no leaf";
    return {};
}
