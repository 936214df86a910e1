#pragma once
// A table of slots in one array: open addressing, linear probing, its size a
// power of two, grown to twice that when an insertion would fill it past half.
// The finder's tables hold millions of small keys that a node allocated for
// each would cost more to keep than the rest of what they stand for.
//
// TKeys says what a slot holds: Free() is a slot no key has, IsFree(Slot),
// Hash(Key) and Hash(Slot) agree for a slot and its key, and Holds(Slot, Key).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class TSlot, class TKeys>
class TOpenTable {
public:
    explicit TOpenTable(TKeys Keys = TKeys()) : FKeys(std::move(Keys)) {}

    // Room for Count keys without growing.
    void Reserve(size_t Count) {
        size_t Size = 64;
        while (Size < 2 * Count) Size *= 2;
        if (Size > FSlots.size()) Resize(Size);
    }

    // The slot that holds Key; nullptr when none does.
    template <class TKey>
    const TSlot* Find(const TKey& Key) const {
        if (FSlots.empty()) return nullptr;
        const TSlot& Slot = FSlots[Place(Key)];
        return FKeys.IsFree(Slot) ? nullptr : &Slot;
    }
    template <class TKey>
    TSlot* Find(const TKey& Key) {
        return const_cast<TSlot*>(std::as_const(*this).Find(Key));
    }

    // The slot that holds Key, and false; or a free slot for it, filled by
    // the caller, and true.
    template <class TKey>
    std::pair<TSlot*, bool> Insert(const TKey& Key) {
        if (2 * (FCount + 1) > FSlots.size()) Resize(std::max<size_t>(64, 2 * FSlots.size()));
        TSlot& Slot = FSlots[Place(Key)];
        if (!FKeys.IsFree(Slot)) return {&Slot, false};
        ++FCount;
        return {&Slot, true};
    }

    size_t Count() const { return FCount; }
    size_t MemoryUsed() const { return FSlots.capacity() * sizeof(TSlot); }
    // Visit(Slot) for every slot that holds a key, in no particular order.
    template <class TVisit>
    void ForEach(TVisit&& Visit) const {
        for (const TSlot& Slot : FSlots)
            if (!FKeys.IsFree(Slot)) Visit(Slot);
    }

private:
    // Where Key is, or the free slot where it would go; FSlots is not empty.
    template <class TKey>
    size_t Place(const TKey& Key) const {
        const size_t Mask = FSlots.size() - 1;
        size_t At = FKeys.Hash(Key) & Mask;
        while (!FKeys.IsFree(FSlots[At]) && !FKeys.Holds(FSlots[At], Key)) At = (At + 1) & Mask;
        return At;
    }
    void Resize(size_t Size) {
        std::vector<TSlot> Old(Size, FKeys.Free());
        Old.swap(FSlots);
        const size_t Mask = FSlots.size() - 1;
        for (const TSlot& Slot : Old)
            if (!FKeys.IsFree(Slot)) {
                size_t At = FKeys.Hash(Slot) & Mask;
                while (!FKeys.IsFree(FSlots[At])) At = (At + 1) & Mask;
                FSlots[At] = Slot;
            }
    }

    TKeys FKeys;
    std::vector<TSlot> FSlots;
    size_t FCount = 0;
};
