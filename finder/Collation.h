#pragma once
// The catalogue's collation, CompareText's: names compare as their bytes do
// once a-z is folded to A-Z, and a text is in a name where it is ignoring
// that case. The order of the names, their keys, the scan for a text and the
// counts of the characters names hold all fold through this one type.
#include "platform/rtl/SysUtils.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct TCollation {
    // The byte a character is compared as.
    static constexpr uint8_t Folded(char C) { return uint8_t(UpCase(C)); }

    // The bit a letter's two cases differ in. Bytes compared with it set on
    // both sides find every place a folded text is, and a few where it is not
    // ('@' and '`', say), which a full comparison then tells apart.
    static constexpr char CaseBit = 0x20;
    static_assert(('a' ^ 'A') == CaseBit && ('z' ^ 'Z') == CaseBit);

    // Text folded into Upper, a buffer kept from one name to the next where
    // names are folded one after another: most outgrow a string's own room.
    static void Fold(std::string_view Text, std::string& Upper) {
        Upper.resize(Text.size());
        char* const To = Upper.data();
        size_t I = 0;
        // Sixteen bytes at a time: the names waiting are folded together.
        typedef char TBytes __attribute__((vector_size(16)));
        for (; I + 16 <= Text.size(); I += 16) {
            TBytes Bytes;
            std::memcpy(&Bytes, Text.data() + I, 16);
            Bytes -= TBytes(((Bytes >= 'a') & (Bytes <= 'z')) & CaseBit);
            std::memcpy(To + I, &Bytes, 16);
        }
        for (; I < Text.size(); ++I) To[I] = char(Folded(Text[I]));
    }
    static std::string Folded(std::string_view Text) {
        std::string Upper;
        Fold(Text, Upper);
        return Upper;
    }

    // Eight bytes folded, all at once.
    static uint64_t FoldWord(uint64_t Bytes) {
        constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x80 * Ones;
        const uint64_t Low7 = Bytes & ~High;
        const uint64_t Lower = (Low7 + (0x80 - 'a') * Ones) & ~(Low7 + (0x80 - 'z' - 1) * Ones) & ~Bytes & High;
        return Bytes - (Lower >> 2);
    }

    // Count (at most 8) bytes of Text from From on, folded, big-endian and
    // padded with zeros, so that keys compare as the folded bytes do; no name
    // holds a NUL.
    static uint64_t Key(std::string_view Text, size_t From, size_t Count) {
        static_assert(std::endian::native == std::endian::little);
        if (From >= Text.size()) return 0;
        uint64_t Bytes = 0;
        if (const size_t Left = Text.size() - From; Left >= 8) {  // most keys: one load
            std::memcpy(&Bytes, Text.data() + From, 8);
        } else if (Text.size() >= 8) {
            // The name's last eight bytes, of which the last Left are the key's: a name's end is in
            // most second keys, and a byte at a time they cost as much as the search they serve.
            std::memcpy(&Bytes, Text.data() + Text.size() - 8, 8);
            Bytes >>= 8 * (8 - Left);
        } else {
            std::memcpy(&Bytes, Text.data() + From, Left);
        }
        return __builtin_bswap64(FoldWord(Bytes)) >> (64 - 8 * Count);
    }

    // Name, folded, against the folded Upper from byte From on: -1, 0 or 1.
    static int Compare(std::string_view Name, std::string_view Upper, size_t From = 0) {
        for (size_t I = From;; ++I) {
            if (I == Name.size() || I == Upper.size()) return I == Name.size() ? (I == Upper.size() ? 0 : -1) : 1;
            const uint8_t A = Folded(Name[I]), B = uint8_t(Upper[I]);
            if (A != B) return A < B ? -1 : 1;
        }
    }

    // Whether the bytes at At, folded, are the folded Upper.
    static bool SameAt(const char* At, std::string_view Upper) {
        for (size_t I = 0; I < Upper.size(); ++I)
            if (Folded(At[I]) != uint8_t(Upper[I])) return false;
        return true;
    }
    static bool Begins(std::string_view Name, std::string_view Upper) {
        return Upper.size() <= Name.size() && SameAt(Name.data(), Upper);
    }
    static bool Holds(std::string_view Name, std::string_view Upper) {
        for (size_t At = 0; At + Upper.size() <= Name.size(); ++At)
            if (SameAt(Name.data() + At, Upper)) return true;
        return false;
    }
    // Whether two names, neither folded, are one name.
    static bool Same(std::string_view A, std::string_view B) {
        return A.size() == B.size() && Shared(A, B) == A.size();
    }
    // How many bytes two names, neither folded, share from their beginning.
    static size_t Shared(std::string_view A, std::string_view B) {
        size_t Same = 0;
        while (Same < A.size() && Same < B.size() && Folded(A[Same]) == Folded(B[Same])) ++Same;
        return Same;
    }
};
