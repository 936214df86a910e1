#include "finder/CopyChains.h"

#include <algorithm>

void TCopyChains::Add(uint32_t Entry, std::string_view FileName, uint32_t Dir) {
    const uint32_t Copy = uint32_t(FCopies.size());
    FCopies.push_back(TCopy{Dir, uint32_t(FText.size()), NoCopy, uint16_t(FileName.size())});
    FText.append(FileName);
    size_t At = FChains.empty() ? 0 : ChainAt(Entry);
    if (!FChains.empty() && FChains[At].Key == Entry + 1) {
        FCopies[FChains[At].Last].Next = Copy;
        FChains[At].Last = Copy;
        return;
    }
    if ((FChainCount + 1) * 2 > FChains.size()) {
        std::vector<TChain> Old(std::max<size_t>(64, FChains.size() * 2), TChain{0, 0, 0});
        Old.swap(FChains);
        for (const TChain& Chain : Old)
            if (Chain.Key != 0) FChains[ChainAt(Chain.Key - 1)] = Chain;
        At = ChainAt(Entry);
    }
    FChains[At] = TChain{Entry + 1, Copy, Copy};
    ++FChainCount;
}

size_t TCopyChains::ChainAt(uint32_t Entry) const {
    const size_t Mask = FChains.size() - 1;
    size_t At = size_t(Entry * 0x9E3779B97F4A7C15ull >> 40) & Mask;
    while (FChains[At].Key != 0 && FChains[At].Key != Entry + 1) At = (At + 1) & Mask;
    return At;
}

size_t TCopyChains::MemoryUsed() const {
    return FCopies.capacity() * sizeof(TCopy) + FChains.capacity() * sizeof(TChain) + FText.capacity();
}

std::string TCopyChains::Verify(size_t Entries) const {
    size_t Chains = 0, Copies = 0;
    for (const TChain& Chain : FChains) {
        if (Chain.Key == 0) continue;
        ++Chains;
        const uint32_t Entry = Chain.Key - 1;
        if (Entry >= Entries || ChainAt(Entry) != size_t(&Chain - FChains.data()))
            return "a chain of copies is not where its entry's is looked for";
        uint32_t Last = NoCopy;
        for (uint32_t Copy = Chain.First; Copy != NoCopy && Copies <= FCopies.size(); Copy = FCopies[Copy].Next) {
            ++Copies;
            Last = Copy;
        }
        if (Last != Chain.Last)
            return "entry " + std::to_string(Entry) + ": its chain of copies does not end at its last";
    }
    if (Chains != FChainCount || Copies != FCopies.size()) return "a copy is in no chain, or in two";
    return {};
}
