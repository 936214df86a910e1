/*
 * Appends copies to one flat array and their names to one string, links each entry's copies
 * through Next, and checks that these links agree with the table of chains.
 */
#include "finder/CopyChains.h"

#include <algorithm>

void TCopyChains::Add(uint32_t Entry, std::string_view FileName, uint32_t Dir) {
    const uint32_t Copy = uint32_t(FCopies.size());
    FCopies.push_back(TCopy{Dir, uint32_t(FText.size()), NoCopy, uint16_t(FileName.size())});
    FText.append(FileName);
    const auto [Chain, New] = FChains.Insert(Entry);
    if (New) {
        *Chain = TChain{Entry + 1, Copy, Copy};
        return;
    }
    // Only the old last copy is relinked, so the cost does not grow with the chain: copies 3 and 7
    // of one entry leave First 3, copy 3's Next 7 and Last 7.
    FCopies[Chain->Last].Next = Copy;
    Chain->Last = Copy;
}

size_t TCopyChains::MemoryUsed() const {
    return FCopies.capacity() * sizeof(TCopy) + FChains.MemoryUsed() + FText.capacity();
}

std::string TCopyChains::Verify(size_t Entries) const {
    size_t Copies = 0;
    std::string Broken;
    FChains.ForEach([&](const TChain& Chain) {
        const uint32_t Entry = Chain.Key - 1;
        if (!Broken.empty()) return;
        if (Entry >= Entries || FChains.Find(Entry) != &Chain) {
            Broken = "a chain of copies is not where its entry's is looked for";
            return;
        }
        uint32_t Last = NoCopy;
        // The count runs over all chains and bounds the walk, so links that form a ring cannot
        // keep it going.
        for (uint32_t Copy = Chain.First; Copy != NoCopy && Copies <= FCopies.size(); Copy = FCopies[Copy].Next) {
            ++Copies;
            Last = Copy;
        }
        if (Last != Chain.Last)
            Broken = "entry " + std::to_string(Entry) + ": its chain of copies does not end at its last";
    });
    if (Broken.empty() && Copies != FCopies.size()) return "a copy is in no chain, or in two";
    return Broken;
}
