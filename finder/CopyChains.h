#pragma once
// The copies a catalogue's names shadow: for each entry found more than once,
// where the other files of its name are, in the order found. Each entry's
// copies are a chain through one flat array, its first and last kept in a
// table keyed by entry number plus one (0: a free place); open addressing,
// linear probing. A scan finds most names many times over, and a node
// allocated for each name found twice cost more than the rest of keeping the
// copy.
#include "finder/OpenTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCopyChains {
public:
    // Remembers FileName, found in the folder numbered Dir, as the entry's next copy.
    void Add(uint32_t Entry, std::string_view FileName, uint32_t Dir);
    bool Has(uint32_t Entry) const { return FChains.Find(Entry) != nullptr; }
    // Visit(Dir, FileName) for every copy of the entry, in the order added.
    template <class TVisit>
    void ForEach(uint32_t Entry, TVisit&& Visit) const {
        const TChain* const Chain = FChains.Find(Entry);
        if (!Chain) return;
        for (uint32_t Copy = Chain->First; Copy != NoCopy; Copy = FCopies[Copy].Next) {
            const TCopy& C = FCopies[Copy];
            Visit(C.Dir, std::string_view(FText).substr(C.Text, C.FileLength));
        }
    }
    // The bytes of the copies' names: their offsets are 32 bits.
    size_t TextSize() const { return FText.size(); }
    size_t MemoryUsed() const;
    // The first rule of the chains found broken, in one line; empty when all
    // hold: each chain is where its entry's is looked for, among Entries
    // entries, and ends at its last copy, and every copy is in one chain.
    std::string Verify(size_t Entries) const;

private:
    struct TCopy {
        uint32_t Dir;
        uint32_t Text;  // in FText
        uint32_t Next;  // the entry's next copy in FCopies, or NoCopy
        uint16_t FileLength;
    };
    static constexpr uint32_t NoCopy = UINT32_MAX;
    struct TChain {
        uint32_t Key;
        uint32_t First;
        uint32_t Last;
    };
    struct TChainKeys {
        static TChain Free() { return TChain{0, 0, 0}; }
        static bool IsFree(const TChain& Chain) { return Chain.Key == 0; }
        static size_t Hash(uint32_t Entry) { return size_t(Entry * 0x9E3779B97F4A7C15ull >> 40); }
        static size_t Hash(const TChain& Chain) { return Hash(Chain.Key - 1); }
        static bool Holds(const TChain& Chain, uint32_t Entry) { return Chain.Key == Entry + 1; }
    };

    std::vector<TCopy> FCopies;
    TOpenTable<TChain, TChainKeys> FChains;
    std::string FText;
};
