// The scan for a folded text, 16 and 32 bytes at a time, against a plain
// search: every place, at the buffer's ends and across the vectors' bounds,
// and none where only the case bit makes bytes alike ('@' and '`', '[' and '{').
#include "finder/TextScan.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<size_t> PlainPlaces(const std::string& Text, const std::string& Upper) {
    std::vector<size_t> Places;
    for (size_t At = 0; At + Upper.size() <= Text.size(); ++At)
        if (TCollation::Folded(Text.substr(At, Upper.size())) == Upper) Places.push_back(At);
    return Places;
}

std::vector<size_t> ScannedPlaces(const std::string& Text, const std::string& Upper) {
    std::vector<size_t> Places;
    auto Hit = [&](size_t At) {
        Places.push_back(At);
        return At + 1;
    };
    TTextScan::ForEachPlace(Text.data(), Text.size(), Upper, Hit);
    return Places;
}

TEST(TextScan, FindsEveryPlaceAtEitherWidth) {
    const bool Avx2 = TTextScan::UseAvx2();
    std::mt19937 Random(23);
    const std::string Letters("aAbB@`[{\0_", 10);
    for (const bool Wide : {false, Avx2}) {
        SCOPED_TRACE(Wide ? "32 bytes at a time" : "16 bytes at a time");
        TTextScan::UseAvx2() = Wide;
        for (int I = 0; I < 3000; ++I) {
            std::string Text;
            for (int J = 0, L = int(Random() % 100); J < L; ++J) Text += Letters[Random() % Letters.size()];
            std::string Upper;
            for (int J = 0, L = 2 + int(Random() % 4); J < L; ++J) Upper += "AB@[_"[Random() % 5];
            ASSERT_EQ(ScannedPlaces(Text, Upper), PlainPlaces(Text, Upper)) << Text << " " << Upper;
        }
    }
    TTextScan::UseAvx2() = Avx2;
}

}  // namespace
