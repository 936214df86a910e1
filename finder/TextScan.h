#pragma once
// The scan for a folded text in a buffer of names: the byte scan, written once
// for any vector width, and the choice of width by what the processor can.
#include "finder/Collation.h"

#include <immintrin.h>

#include <algorithm>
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

// The first place in each name of Base (names that each end in a NUL) where
// the folded Upper (two characters or more) is, W bytes at a time: where its
// first, second and last characters stand at the right distances, compared
// with the bit that tells a letter's case set (which finds a few places too
// many, never too few), each checked in full, a text of up to 8 bytes as one
// word. Hit(Name, At, Dotted) hears of each: Name counts the NULs before At,
// one popcount a step of the NULs the step reads anyway, so a hit costs no
// search for its name. Dotted tells that a '.' follows the text in its name
// (false where none does or none was looked for).
//
// A common pair of letters is in every fourth step or so, and a branch on
// each step's candidates, which no processor guesses, cost more than all
// the rest of the pass: the steps are taken some hundreds at a time, listing
// the ones with candidates without a branch, and the list is gone through
// after. Written once for any vector width, and apart for a pair, whose
// second character is its last; the processor's own width is chosen at run
// time.
template <int W, bool Pair, class THit>
[[gnu::always_inline]] inline void ScanNames(const char* Base, size_t Size, std::string_view Upper, THit&& Hit) {
    using TBytes = typename TVectors<W>::TBytes;
    const size_t M = Upper.size();
    constexpr char Bit = TCollation::CaseBit;
    const TBytes Case = TBytes{} + Bit, Dot = TBytes{} + '.';
    const TBytes First = TBytes{} + char(Upper[0] | Bit), Second = TBytes{} + char(Upper[1] | Bit),
                 Last = TBytes{} + char(Upper[M - 1] | Bit);
    // A text of up to a word is compared as one, which reads a word from each place.
    const bool Short = M <= 8;
    uint64_t Word = 0;
    if (Short) std::memcpy(&Word, Upper.data(), M);
    const uint64_t WordMask = Short ? ~uint64_t(0) >> (64 - 8 * M) : 0;
    const auto Same = [&](const char* Place) {
        if (!Short) return TCollation::SameAt(Place, Upper);
        uint64_t Bytes;
        std::memcpy(&Bytes, Place, 8);
        return (TCollation::FoldWord(Bytes) & WordMask) == Word;
    };
    const size_t Reach = std::max<size_t>(M - 1, Short ? 7 : 0);
    // The steps with candidates, each as one word: its candidates, the step
    // in the stretch, and the names of the stretch before it.
    constexpr size_t Steps = 512, StepShift = 32, NameShift = 41;
    uint64_t Listed[Steps];
    size_t Pos = 0, Name = 0;
    size_t LastHit = SIZE_MAX;  // the name hit last: its later places are passed over
    while (Pos + W + Reach <= Size) {
        const size_t From = Pos, FirstName = Name;
        size_t Found = 0;
        for (uint64_t Step = 0; Step < Steps && Pos + W + Reach <= Size; ++Step, Pos += W) {
            TBytes Starts, Seconds;
            std::memcpy(&Starts, Base + Pos, W);
            std::memcpy(&Seconds, Base + Pos + 1, W);
            TBytes Alike = ((Starts | Case) == First) & ((Seconds | Case) == Second);
            if constexpr (!Pair) {
                TBytes Ends;
                std::memcpy(&Ends, Base + Pos + M - 1, W);
                Alike &= (Ends | Case) == Last;
            }
            const uint32_t Candidates = MoveMask(Alike);
            Listed[Found] = Candidates | Step << StepShift | uint64_t(Name - FirstName) << NameShift;
            Found += Candidates != 0;
            Name += size_t(__builtin_popcount(MoveMask(TBytes(Starts == TBytes{}))));
        }
        for (size_t K = 0; K < Found; ++K) {
            const size_t Start = From + (Listed[K] >> StepShift & (Steps - 1)) * W;
            TBytes Starts;
            std::memcpy(&Starts, Base + Start, W);
            const uint32_t Nuls = MoveMask(TBytes(Starts == TBytes{}));
            for (uint32_t Candidates = uint32_t(Listed[K]); Candidates; Candidates &= Candidates - 1) {
                const size_t At = Start + size_t(__builtin_ctz(Candidates));
                const size_t Of = FirstName + (Listed[K] >> NameShift) +
                                  size_t(__builtin_popcount(Nuls & ((uint32_t(1) << (At - Start)) - 1)));
                const char* const Place = Base + At;
                if (Of == LastHit || !Same(Place)) continue;
                LastHit = Of;
                bool Dotted = false;
                if (At + M + W <= Size) {
                    TBytes Rest;
                    std::memcpy(&Rest, Place + M, W);
                    const uint32_t Ends = MoveMask(TBytes(Rest == TBytes{}));
                    Dotted = MoveMask(TBytes(Rest == Dot)) & ((Ends & -Ends) - 1);
                }
                Hit(Of, At, Dotted);
            }
        }
    }
    for (; Pos + M <= Size; ++Pos)
        if (Base[Pos] == 0)
            ++Name;
        else if (Name != LastHit && TCollation::SameAt(Base + Pos, Upper)) {
            Hit(Name, Pos, false);
            LastHit = Name;
        }
}

template <class THit>
void ScanBaseline(const char* Base, size_t Size, std::string_view Upper, THit& Hit) {
    if (Upper.size() == 2)
        ScanNames<16, true>(Base, Size, Upper, Hit);
    else
        ScanNames<16, false>(Base, Size, Upper, Hit);
}

template <class THit>
__attribute__((target("avx2"))) void ScanAvx2(const char* Base, size_t Size, std::string_view Upper, THit& Hit) {
    if (Upper.size() == 2)
        ScanNames<32, true>(Base, Size, Upper, Hit);
    else
        ScanNames<32, false>(Base, Size, Upper, Hit);
}

}  // namespace TextScanDetail

struct TTextScan {
    // Whether the scan reads 32 bytes at a time; true where the processor
    // can. A seam for the tests, which turn it off to check the 16-byte scan too.
    static bool& UseAvx2() {
        static bool Use = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
        return Use;
    }
    // Hands Hit(Name, At, Dotted) the first place At in each name of the Size
    // bytes at Base (names that each end in a NUL, Name counting from 0) where
    // the folded Upper (two characters or more and no NUL) is; Dotted tells
    // that a '.' follows it in the name, false where none does or none was
    // looked for.
    template <class THit>
    static void ForEachName(const char* Base, size_t Size, std::string_view Upper, THit& Hit) {
        if (UseAvx2())
            TextScanDetail::ScanAvx2(Base, Size, Upper, Hit);
        else
            TextScanDetail::ScanBaseline(Base, Size, Upper, Hit);
    }
};
