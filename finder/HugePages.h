#pragma once
// An allocator for the catalogue's large arrays, which are read at random:
// with millions of names nearly every probe of an insertion lands on a page
// the processor has no translation for, and looking it up costs about as much
// as the read. Arrays of some megabytes are mapped on their own and asked to
// be backed by large pages, so that a few translations cover them; smaller
// ones come from the heap. The request is a hint: where the system keeps to
// small pages, nothing changes but the speed.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

template <class T>
struct THugePages {
    using value_type = T;

    THugePages() = default;
    template <class U>
    THugePages(const THugePages<U>&) {}

    T* allocate(size_t Count) {
        const size_t Bytes = Count * sizeof(T);
        if (Bytes < Mapped) return static_cast<T*>(::operator new(Bytes));
        void* Memory = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Memory == MAP_FAILED) throw std::bad_alloc();
        madvise(Memory, Bytes, MADV_HUGEPAGE);
        return static_cast<T*>(Memory);
    }
    void deallocate(T* Memory, size_t Count) {
        const size_t Bytes = Count * sizeof(T);
        if (Bytes < Mapped)
            ::operator delete(Memory);
        else
            munmap(Memory, Bytes);
    }

    template <class U>
    bool operator==(const THugePages<U>&) const {
        return true;
    }

    // The memory an array of Used bytes takes that has room for Capacity:
    // the part of a mapping never written to takes none, a page written to
    // takes a whole large one.
    static size_t Held(size_t Used, size_t Capacity) {
        constexpr size_t LargePage = size_t(2) << 20;
        return Capacity < Mapped ? Capacity : std::min(Capacity, (Used + LargePage - 1) / LargePage * LargePage);
    }

private:
    static constexpr size_t Mapped = size_t(4) << 20;
};

// The memory a vector takes: its capacity, or for one on large pages what its mapping holds.
template <class T>
size_t HeldBytes(const std::vector<T>& V) {
    return V.capacity() * sizeof(T);
}
template <class T>
size_t HeldBytes(const std::vector<T, THugePages<T>>& V) {
    return THugePages<T>::Held(V.size() * sizeof(T), V.capacity() * sizeof(T));
}
