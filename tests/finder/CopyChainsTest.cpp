// The chains of copies: each entry keeps its own copies in the order added,
// whatever the order of the entries and however often the table grows.
#include "finder/CopyChains.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

TEST(CopyChains, EachEntryKeepsItsCopiesInOrderAsTheTableGrows) {
    std::mt19937 Random(29);
    TCopyChains Chains;
    std::map<uint32_t, std::vector<std::pair<uint32_t, std::string>>> Expected;
    for (int I = 0; I < 20000; ++I) {
        // Entries far apart and close together, a few of them with many copies.
        const uint32_t Entry = Random() % 3 == 0 ? Random() % 8 : Random() % 1000000;
        const std::string File = "F" + std::to_string(I) + ".pas";
        const uint32_t Dir = Random() % 50;
        Chains.Add(Entry, File, Dir);
        Expected[Entry].emplace_back(Dir, File);
        if (I % 4999 == 0) {
            ASSERT_EQ(Chains.Verify(1000000), "");
        }
    }
    EXPECT_EQ(Chains.Verify(1000000), "");
    EXPECT_NE(Chains.Verify(8), "") << "an entry beyond those there are";
    for (const auto& [Entry, Copies] : Expected) {
        std::vector<std::pair<uint32_t, std::string>> Found;
        Chains.ForEach(Entry, [&](uint32_t Dir, std::string_view File) { Found.emplace_back(Dir, File); });
        ASSERT_TRUE(Chains.Has(Entry));
        ASSERT_EQ(Found, Copies) << Entry;
    }
    for (const uint32_t Without : {8u, 999999u + 1, 12345u})
        if (!Expected.count(Without)) EXPECT_FALSE(Chains.Has(Without)) << Without;
}

}  // namespace
