// The catalogue's growing arrays: what they hold survives every way of growing
// (from the heap to a mapping, a mapping in place, a mapping moved because
// another lies after it) and a move of the array itself; a mapping starts on
// a large page, an array resized a little at a time takes room ahead, and
// room never written to is not counted as held.
#include "finder/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct TWide {
    uint64_t A;
    uint32_t B;
    uint32_t C;
};

bool Holds(const THugeArray<TWide>& Array, size_t Count, uint32_t Seed) {
    if (Array.size() != Count) return false;
    for (size_t I = 0; I < Count; ++I)
        if (Array[I].A != I * 3 + Seed || Array[I].B != uint32_t(I) || Array[I].C != Seed) return false;
    return true;
}

TEST(HugeArray, KeepsWhatItHoldsAsItGrows) {
    // Two arrays grown in turn: each one's mapping is often in the way of the
    // other's growing in place, so both ways of growing a mapping are taken.
    THugeArray<TWide> First, Second;
    const size_t Count = (size_t(64) << 20) / sizeof(TWide);
    for (size_t I = 0; I < Count; ++I) {
        First.push_back(TWide{I * 3 + 1, uint32_t(I), 1});
        Second.emplace_back() = TWide{I * 3 + 2, uint32_t(I), 2};
    }
    EXPECT_TRUE(Holds(First, Count, 1));
    EXPECT_TRUE(Holds(Second, Count, 2));
    for (const THugeArray<TWide>* Array : {&First, &Second})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Array->data()) % HugePages::LargePage, 0u);

    THugeArray<TWide> Moved = std::move(First);
    EXPECT_TRUE(Holds(Moved, Count, 1));
    EXPECT_TRUE(First.empty());
    Second = std::move(Moved);
    EXPECT_TRUE(Holds(Second, Count, 1));
}

TEST(HugeArray, AppendsTextAndResizesWithFreshElements) {
    THugeArray<char> Text;
    std::string Expected;
    for (int I = 0; Expected.size() < (size_t(9) << 20); ++I) {
        const std::string Name = "Unit" + std::to_string(I) + ".pas";
        Text.append(Name);
        Text.push_back('\0');
        Expected += Name;
        Expected += '\0';
    }
    EXPECT_EQ(std::string_view(Text), Expected);

    THugeArray<TWide> Array;
    Array.push_back(TWide{7, 7, 7});
    Array.resize(size_t(1) << 20);
    EXPECT_EQ(Array[0].A, 7u);
    EXPECT_EQ(Array[1].A + Array[1].B + Array[1].C, 0u);
    EXPECT_EQ(Array.back().A + Array.back().B + Array.back().C, 0u);
}

// The sorted order's slots grow by one leaf at a time: each growth copying
// all of them made a scan's splits cost the square of its leaves.
TEST(HugeArray, ResizedALittleAtATimeTakesRoomAhead) {
    THugeArray<TWide> Array;
    Array.resize(1000);
    const size_t Room = Array.capacity();
    Array.resize(Room + 1);
    EXPECT_GE(Array.capacity(), 2 * Room);
    EXPECT_EQ(Array.size(), Room + 1);
}

TEST(HugeArray, RoomNeverWrittenToIsNotHeld) {
    THugeArray<char> Text;
    Text.reserve(size_t(256) << 20);
    Text.append(std::string(100, 'x'));
    EXPECT_EQ(Text.Held(), HugePages::LargePage);
    EXPECT_GE(Text.capacity(), size_t(256) << 20);
}

}  // namespace
