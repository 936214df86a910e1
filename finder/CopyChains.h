#pragma once
// The copies a catalogue's names shadow: for each entry found more than once,
// where the other files of its name are, in the order found. Each entry's
// copies are a chain through one flat array, its first and last kept in a
// table keyed by entry number plus one (0: a free place); open addressing,
// linear probing. A scan finds most names many times over, and a node
// allocated for each name found twice cost more than the rest of keeping the
// copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCopyChains {
public:
    // Remembers FileName, found in the folder numbered Dir, as the entry's next copy.
    void Add(uint32_t Entry, std::string_view FileName, uint32_t Dir);
    bool Has(uint32_t Entry) const { return !FChains.empty() && FChains[ChainAt(Entry)].Key == Entry + 1; }
    // Visit(Dir, FileName) for every copy of the entry, in the order added.
    template <class TVisit>
    void ForEach(uint32_t Entry, TVisit&& Visit) const {
        if (!Has(Entry)) return;
        for (uint32_t Copy = FChains[ChainAt(Entry)].First; Copy != NoCopy; Copy = FCopies[Copy].Next) {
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
    // Where the entry's chain is, or the free place where it would go; FChains is not empty.
    size_t ChainAt(uint32_t Entry) const;

    std::vector<TCopy> FCopies;
    std::vector<TChain> FChains;
    size_t FChainCount = 0;
    std::string FText;
};
