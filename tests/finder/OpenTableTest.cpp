// The open table: every key found after the table grows, none found that was
// not put in, also when many keys share a hash and probe past one another.
#include "finder/OpenTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

struct TKeys {
    size_t Buckets;  // how many hashes the keys share out; 1 puts them all on one
    static uint64_t Free() { return 0; }
    static bool IsFree(uint64_t Slot) { return Slot == 0; }
    size_t Hash(uint64_t Key) const { return size_t(Key % Buckets * 0x9E3779B97F4A7C15ull >> 20); }
    static bool Holds(uint64_t Slot, uint64_t Key) { return Slot == Key; }
};

TEST(OpenTable, FindsWhatWasPutInAsItGrows) {
    for (const size_t Buckets : {size_t(1), size_t(7), size_t(1) << 40}) {
        SCOPED_TRACE(std::to_string(Buckets) + " hashes");
        std::mt19937_64 Random(31);
        TOpenTable<uint64_t, TKeys> Table(TKeys{Buckets});
        std::set<uint64_t> Put;
        const int Keys = Buckets == 1 ? 300 : 20000;
        for (int I = 0; I < Keys; ++I) {
            const uint64_t Key = 1 + Random() % 1000000;
            const auto [Slot, New] = Table.Insert(Key);
            ASSERT_EQ(New, Put.insert(Key).second) << Key;
            if (New) *Slot = Key;
            ASSERT_EQ(*Slot, Key);
        }
        EXPECT_EQ(Table.Count(), Put.size());
        for (const uint64_t Key : Put) ASSERT_NE(Table.Find(Key), nullptr) << Key;
        for (uint64_t Key = 1000001; Key < 1000100; ++Key) EXPECT_EQ(Table.Find(Key), nullptr) << Key;
        size_t Visited = 0;
        Table.ForEach([&](uint64_t Slot) { Visited += Put.count(Slot); });
        EXPECT_EQ(Visited, Put.size());
    }
}

}  // namespace
