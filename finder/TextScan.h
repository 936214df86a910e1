#pragma once
// The scan for a folded text in a buffer of names: the byte scan, written once
// for any vector width, and the choice of width by what the processor can.
#include "finder/Collation.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace TextScanDetail {

template <int W>
struct TVectors;
template <>
struct TVectors<16> {
    typedef char TBytes __attribute__((vector_size(16)));
};
template <>
struct TVectors<32> {
    typedef char TBytes __attribute__((vector_size(32)));
};

// One bit a byte of a comparison's result. Reading the result's words back
// from memory instead stalled every step of the pass on the store.
[[gnu::always_inline]] inline uint32_t MoveMask(TVectors<16>::TBytes Bytes) {
    return uint32_t(_mm_movemask_epi8(__m128i(Bytes)));
}
// Not always_inline, which would have to agree with its caller's target: it
// is inlined where the pass for AVX2 is compiled.
__attribute__((target("avx2"))) inline uint32_t MoveMask(TVectors<32>::TBytes Bytes) {
    return uint32_t(_mm256_movemask_epi8(__m256i(Bytes)));
}

// Every place of Base where the folded Upper (two characters or more) may
// begin, W bytes at a time: where its first, second and last characters
// stand at the right distances, compared with the bit that tells a letter's
// case set (which finds a few places too many, never too few). Each place
// found is checked in full and handed to Hit, which answers where the search
// goes on. Written once for any vector width; the processor's own width is
// chosen at run time.
template <int W, class THit>
[[gnu::always_inline]] inline void ScanText(const char* Base, size_t Size, std::string_view Upper, THit&& Hit) {
    using TBytes = typename TVectors<W>::TBytes;
    const size_t M = Upper.size();
    constexpr char Bit = TCollation::CaseBit;
    const TBytes Case = TBytes{} + Bit;
    const TBytes First = TBytes{} + char(Upper[0] | Bit), Second = TBytes{} + char(Upper[1] | Bit),
                 Last = TBytes{} + char(Upper[M - 1] | Bit);
    size_t Pos = 0;
    while (Pos + W + M - 1 <= Size) {
        TBytes Starts, Seconds, Ends;
        std::memcpy(&Starts, Base + Pos, W);
        std::memcpy(&Seconds, Base + Pos + 1, W);
        std::memcpy(&Ends, Base + Pos + M - 1, W);
        size_t Next = Pos + W;
        for (uint32_t Candidates =
                 MoveMask(TBytes(((Starts | Case) == First) & ((Seconds | Case) == Second) & ((Ends | Case) == Last)));
             Candidates; Candidates &= Candidates - 1) {
            const size_t At = Pos + size_t(__builtin_ctz(Candidates));
            if (TCollation::SameAt(Base + At, Upper)) {
                Next = Hit(At);
                break;
            }
        }
        Pos = Next;
    }
    while (Pos + M <= Size) Pos = TCollation::SameAt(Base + Pos, Upper) ? Hit(Pos) : Pos + 1;
}

template <class THit>
void ScanBaseline(const char* Base, size_t Size, std::string_view Upper, THit& Hit) {
    ScanText<16>(Base, Size, Upper, Hit);
}

template <class THit>
__attribute__((target("avx2"))) void ScanAvx2(const char* Base, size_t Size, std::string_view Upper, THit& Hit) {
    ScanText<32>(Base, Size, Upper, Hit);
}

}  // namespace TextScanDetail

struct TTextScan {
    // Whether the scan reads 32 bytes at a time; true where the processor
    // can. A seam for the tests, which turn it off to check the 16-byte scan too.
    static bool& UseAvx2() {
        static bool Use = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
        return Use;
    }
    // Hands Hit every place of the Size bytes at Base where the folded Upper
    // (two characters or more) is; Hit answers where the scan goes on.
    template <class THit>
    static void ForEachPlace(const char* Base, size_t Size, std::string_view Upper, THit& Hit) {
        if (UseAvx2())
            TextScanDetail::ScanAvx2(Base, Size, Upper, Hit);
        else
            TextScanDetail::ScanBaseline(Base, Size, Upper, Hit);
    }
};
