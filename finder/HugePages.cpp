#include "finder/HugePages.h"

#include <cstdint>

namespace HugePages {

namespace {

// Room for Bytes starting on a large page, reserved and not yet usable:
// whatever is mapped there next lines its large pages up with the
// processor's, and a move there moves them whole instead of splitting them.
void* Reserve(size_t Bytes) {
    const size_t Padded = Bytes + LargePage;
    void* Memory = mmap(nullptr, Padded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (Memory == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Memory);
    const uintptr_t Aligned = (Start + LargePage - 1) / LargePage * LargePage;
    if (Aligned > Start) munmap(Memory, Aligned - Start);
    if (const uintptr_t End = Start + Padded; End > Aligned + Bytes)
        munmap(reinterpret_cast<void*>(Aligned + Bytes), End - Aligned - Bytes);
    return reinterpret_cast<void*>(Aligned);
}

}  // namespace

void* Map(size_t Bytes) {
    void* const Room = Reserve(Bytes);
    void* const Memory = mmap(Room, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (Memory == MAP_FAILED) {
        munmap(Room, Bytes);
        throw std::bad_alloc();
    }
    madvise(Memory, Bytes, MADV_HUGEPAGE);
    return Memory;
}

void* Grow(void* Memory, size_t OldBytes, size_t NewBytes) {
    void* Grown = mremap(Memory, OldBytes, NewBytes, 0);
    if (Grown == MAP_FAILED) {
        void* const Room = Reserve(NewBytes);
        Grown = mremap(Memory, OldBytes, NewBytes, MREMAP_MAYMOVE | MREMAP_FIXED, Room);
        if (Grown == MAP_FAILED) {
            munmap(Room, NewBytes);
            throw std::bad_alloc();
        }
    }
    madvise(Grown, NewBytes, MADV_HUGEPAGE);
    return Grown;
}

void Unmap(void* Memory, size_t Bytes) { munmap(Memory, Bytes); }

}  // namespace HugePages
