// The scan for a folded text, 16 and 32 bytes at a time, against a plain
// search: the first place in each name, the names numbered by their NULs, at
// the buffer's ends, across the vectors' bounds and the stretches the scan
// lists its candidates in, and none where only the case bit makes bytes alike
// ('@' and '`', '[' and '{'); and whether a '.' follows a place in its name.
#include "finder/TextScan.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace {

using namespace std::string_literals;
using TPlaces = std::vector<std::tuple<size_t, size_t, bool>>;

// Each name's first place, and whether a '.' follows it before the name's NUL.
TPlaces PlainPlaces(const std::string& Text, const std::string& Upper) {
    TPlaces Places;
    size_t Name = 0, Hit = SIZE_MAX;
    for (size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] == '\0') {
            ++Name;
            continue;
        }
        if (Name == Hit || At + Upper.size() > Text.size() ||
            TCollation::Folded(Text.substr(At, Upper.size())) != Upper)
            continue;
        const size_t End = std::min(Text.find('\0', At), Text.size());
        Places.emplace_back(Name, At, Text.find('.', At + Upper.size()) < End);
        Hit = Name;
    }
    return Places;
}

TPlaces ScannedPlaces(const std::string& Text, const std::string& Upper) {
    TPlaces Places;
    auto Hit = [&](size_t Name, size_t At, bool Dotted) { Places.emplace_back(Name, At, Dotted); };
    TTextScan::ForEachName(Text.data(), Text.size(), Upper, Hit);
    return Places;
}

// Dotted may be false where a '.' follows, if the scan did not look; never true where none does.
void ExpectSamePlaces(const std::string& Text, const std::string& Upper) {
    const TPlaces Plain = PlainPlaces(Text, Upper), Scanned = ScannedPlaces(Text, Upper);
    ASSERT_EQ(Scanned.size(), Plain.size()) << Upper;
    for (size_t I = 0; I < Plain.size(); ++I) {
        ASSERT_EQ(std::get<0>(Scanned[I]), std::get<0>(Plain[I])) << Upper << " place " << I;
        ASSERT_EQ(std::get<1>(Scanned[I]), std::get<1>(Plain[I])) << Upper << " place " << I;
        ASSERT_LE(std::get<2>(Scanned[I]), std::get<2>(Plain[I])) << Upper << " place " << I;
    }
}

TEST(TextScan, FindsTheFirstPlaceInEachNameAtEitherWidth) {
    const bool Avx2 = TTextScan::UseAvx2();
    std::mt19937 Random(23);
    const std::string Letters("aAbB@`[{\0_.", 11);
    for (const bool Wide : {false, Avx2}) {
        SCOPED_TRACE(Wide ? "32 bytes at a time" : "16 bytes at a time");
        TTextScan::UseAvx2() = Wide;
        for (int I = 0; I < 3000; ++I) {
            std::string Text;
            for (int J = 0, L = int(Random() % 100); J < L; ++J) Text += Letters[Random() % Letters.size()];
            std::string Upper;
            for (int J = 0, L = 2 + int(Random() % 10); J < L; ++J) Upper += "AB@[_."[Random() % 6];
            ExpectSamePlaces(Text, Upper);
        }
        // Long texts: many stretches of candidates, names longer than a vector
        // hit in one step and passed over in the next, thousands of names.
        for (int I = 0; I < 40; ++I) {
            std::string Text;
            for (int J = 0, L = 20000 + int(Random() % 30000); J < L; ++J)
                Text += Random() % 24 == 0 ? '\0' : Letters[Random() % 8];
            for (const std::string Upper : {"AB", "BA", "A@", "ABA", "[B", "ABAB", "ABABABAB", "ABABABABA"})
                ExpectSamePlaces(Text, Upper);
        }
        // The '.' looked for after a place: before the name's NUL, not after it.
        for (const std::string Text : {"xab.pas"s, "xab"s, "ab\0.x"s, "xxab\0\0ab."s, "a.ab.b.abab\0ab"s})
            ExpectSamePlaces(Text, "AB");
    }
    TTextScan::UseAvx2() = Avx2;
}

}  // namespace
