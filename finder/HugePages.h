#pragma once
// The catalogue's large arrays, which are read at random and grow while it
// is used: with millions of names nearly every probe of an insertion lands on
// a page the processor has no translation for, and looking it up costs about
// as much as the read. An array of some megabytes is a mapping of its own,
// asked to be backed by large pages, so that a few translations cover it; a
// smaller one lives on the heap. The request is a hint: where the system keeps
// to small pages, nothing changes but the speed.
//
// A mapped array grows by moving its pages, not its bytes: doubling the
// catalogue's slots at four million names would otherwise copy some hundred
// megabytes into fresh pages, for one name. The new room takes no memory
// until it is written to.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace HugePages {
inline constexpr size_t LargePage = size_t(2) << 20;
// Arrays of this many bytes or more are mapped.
inline constexpr size_t Mapped = size_t(4) << 20;
// A mapping of Bytes (a multiple of LargePage) that starts on a large page.
void* Map(size_t Bytes);
// The mapping Memory of OldBytes, OldBytes < NewBytes, as one of NewBytes
// holding what it held, on a large page still: in place where the room after
// it is free, else elsewhere. Throws std::bad_alloc and keeps Memory as it was.
void* Grow(void* Memory, size_t OldBytes, size_t NewBytes);
void Unmap(void* Memory, size_t Bytes);
// The memory an array of Used bytes takes that has room for Capacity: the
// part of a mapping never written to takes none, a page written to takes a
// whole large one.
inline size_t Held(size_t Used, size_t Capacity) {
    return Capacity < Mapped ? Capacity : std::min(Capacity, (Used + LargePage - 1) / LargePage * LargePage);
}
}  // namespace HugePages

// An array of T that grows at its end, as std::vector does, but on its own
// mapping once it is large. T is copied as bytes.
template <class T>
class THugeArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    THugeArray() = default;
    THugeArray(const THugeArray&) = delete;
    THugeArray& operator=(const THugeArray&) = delete;
    THugeArray(THugeArray&& Other) noexcept { Take(Other); }
    THugeArray& operator=(THugeArray&& Other) noexcept {
        if (this != &Other) {
            Free();
            Take(Other);
        }
        return *this;
    }
    ~THugeArray() { Free(); }

    size_t size() const { return FSize; }
    size_t capacity() const { return FCapacity; }
    bool empty() const { return FSize == 0; }
    T* data() { return FData; }
    const T* data() const { return FData; }
    T& operator[](size_t I) { return FData[I]; }
    const T& operator[](size_t I) const { return FData[I]; }
    T* begin() { return FData; }
    T* end() { return FData + FSize; }
    const T* begin() const { return FData; }
    const T* end() const { return FData + FSize; }
    T& back() { return FData[FSize - 1]; }

    operator std::string_view() const requires std::is_same_v<T, char> { return std::string_view(FData, FSize); }

    void reserve(size_t Count) {
        if (Count > FCapacity) Regrow(Count);
    }
    // The elements after the old size are made anew: T(). Growing, it takes
    // room as push_back does, so that a leaf at a time costs no copy of all.
    void resize(size_t Count) {
        if (Count > FCapacity) Regrow(Next(Count));
        for (size_t I = FSize; I < Count; ++I) new (FData + I) T();
        FSize = Count;
    }
    void push_back(const T& Value) {
        if (FSize == FCapacity) Regrow(Next(FSize + 1));
        FData[FSize++] = Value;
    }
    T& emplace_back() {
        if (FSize == FCapacity) Regrow(Next(FSize + 1));
        return *new (FData + FSize++) T();
    }
    void append(const T* From, size_t Count) {
        if (FSize + Count > FCapacity) Regrow(Next(FSize + Count));
        if (Count) std::memcpy(FData + FSize, From, Count * sizeof(T));
        FSize += Count;
    }
    void append(std::string_view Text) requires std::is_same_v<T, char> { append(Text.data(), Text.size()); }

    // The memory it takes.
    size_t Held() const { return FMapped ? HugePages::Held(FSize * sizeof(T), FMapped) : FCapacity * sizeof(T); }

private:
    size_t Next(size_t AtLeast) const { return std::max({AtLeast, 2 * FCapacity, size_t(16)}); }
    static bool IsMapped(size_t Bytes) { return Bytes >= HugePages::Mapped; }
    static size_t MappedBytes(size_t Bytes) {
        return (Bytes + HugePages::LargePage - 1) / HugePages::LargePage * HugePages::LargePage;
    }

    void Regrow(size_t Count) {
        size_t Bytes = Count * sizeof(T);
        T* Grown;
        if (!IsMapped(Bytes)) {
            Grown = static_cast<T*>(::operator new(Bytes, std::align_val_t(alignof(T))));
        } else {
            // A mapping ends on a large page, and all of it is room.
            Bytes = MappedBytes(Bytes);
            if (FMapped) {
                FData = static_cast<T*>(HugePages::Grow(FData, FMapped, Bytes));
                FMapped = Bytes;
                FCapacity = Bytes / sizeof(T);
                return;
            }
            Grown = static_cast<T*>(HugePages::Map(Bytes));
        }
        if (FSize) std::memcpy(Grown, FData, FSize * sizeof(T));
        Free();
        FData = Grown;
        FMapped = IsMapped(Bytes) ? Bytes : 0;
        FCapacity = Bytes / sizeof(T);
    }
    void Free() {
        if (!FData) return;
        if (FMapped)
            HugePages::Unmap(FData, FMapped);
        else
            ::operator delete(FData, std::align_val_t(alignof(T)));
        FData = nullptr;
        FCapacity = FMapped = 0;
    }
    void Take(THugeArray& Other) {
        FData = std::exchange(Other.FData, nullptr);
        FSize = std::exchange(Other.FSize, 0);
        FCapacity = std::exchange(Other.FCapacity, 0);
        FMapped = std::exchange(Other.FMapped, 0);
    }

    T* FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
    size_t FMapped = 0;  // the mapping's bytes; 0 on the heap
};

// Room for More elements after an array's last, had before a batch so that
// nothing fails while it is placed; at least doubling, so that batch after
// batch costs no more than growing element by element would.
template <class TArray>
void ReserveMore(TArray& Array, size_t More) {
    if (Array.capacity() < Array.size() + More) Array.reserve(std::max(2 * Array.capacity(), Array.size() + More));
}

// The memory a vector takes.
template <class T>
size_t HeldBytes(const std::vector<T>& V) {
    return V.capacity() * sizeof(T);
}
template <class T>
size_t HeldBytes(const THugeArray<T>& A) {
    return A.Held();
}
