// The collation against CompareText's rule, byte by byte: its fold, its keys,
// its comparison and its searches agree with folding a-z to A-Z and nothing else.
#include "finder/Collation.h"

#include <gtest/gtest.h>

#include <random>

namespace {

int Sign(int Value) { return (Value > 0) - (Value < 0); }

// CompareText's rule written out plainly.
std::string Plain(std::string_view Text) {
    std::string Upper(Text);
    for (char& C : Upper)
        if (C >= 'a' && C <= 'z') C = char(C - 'a' + 'A');
    return Upper;
}

TEST(Collation, FoldsOnlyAToZ) {
    std::string Every;
    for (int C = 1; C < 256; ++C) Every += char(C);
    EXPECT_EQ(TCollation::Folded(Every), Plain(Every));
    for (size_t At = 0; At + 8 <= Every.size(); ++At) {
        uint64_t Word, Folded;
        std::memcpy(&Word, Every.data() + At, 8);
        const std::string Expected = Plain(Every.substr(At, 8));
        std::memcpy(&Folded, Expected.data(), 8);
        ASSERT_EQ(TCollation::FoldWord(Word), Folded) << At;
    }
}

TEST(Collation, AKeyIsItsFoldedBytesBigEndianPaddedWithZeros) {
    // Every place a key can start and end: in the first eight bytes, across the last eight, past the end.
    const std::string Every = "aZ@`{_.1~\x7f\x80\xffmixedName";
    for (size_t Size = 0; Size <= Every.size(); ++Size) {
        const std::string Text = Every.substr(0, Size), Upper = Plain(Text);
        for (size_t From = 0; From <= Size + 9; ++From)
            for (size_t Count = 1; Count <= 8; ++Count) {
                uint64_t Expected = 0;
                for (size_t I = From; I < From + Count; ++I)
                    Expected = Expected << 8 | (I < Size ? uint8_t(Upper[I]) : 0);
                ASSERT_EQ(TCollation::Key(Text, From, Count), Expected) << Size << " " << From << " " << Count;
            }
    }
}

TEST(Collation, KeysAndComparisonsOrderAsTheFoldedBytes) {
    std::mt19937 Random(17);
    const std::string Letters = "aAzZ@`[{_.1~\x7f\x80\xff";
    const auto Name = [&] {
        std::string N;
        for (int J = 0, L = int(Random() % 20); J < L; ++J) N += Letters[Random() % Letters.size()];
        return N;
    };
    for (int I = 0; I < 20000; ++I) {
        const std::string A = Name(), B = Name(), UpperB = Plain(B);
        const size_t From = Random() % 4;
        const int Expected = Sign(std::string_view(Plain(A))
                                      .substr(std::min(From, A.size()))
                                      .compare(std::string_view(UpperB).substr(std::min(From, B.size()))));
        if (From <= A.size() && From <= B.size()) {
            ASSERT_EQ(Sign(TCollation::Compare(A, UpperB, From)), Expected) << A << " " << B << " " << From;
            // Keys compare as the folded bytes they hold; equal keys leave the rest to the names.
            const uint64_t KeyA = TCollation::Key(A, From, 8), KeyB = TCollation::Key(B, From, 8);
            if (KeyA != KeyB) {
                ASSERT_EQ(KeyA < KeyB ? -1 : 1, Expected) << A << " " << B << " " << From;
            }
        }
        ASSERT_EQ(TCollation::Holds(A, UpperB), Plain(A).find(UpperB) != std::string::npos) << A << " " << B;
        ASSERT_EQ(TCollation::Begins(A, UpperB), Plain(A).starts_with(UpperB)) << A << " " << B;
        ASSERT_EQ(TCollation::Same(A, B), Plain(A) == UpperB) << A << " " << B;
        const std::string PlainA = Plain(A);
        size_t Shared = 0;
        while (Shared < A.size() && Shared < B.size() && PlainA[Shared] == UpperB[Shared]) ++Shared;
        ASSERT_EQ(TCollation::Shared(A, B), Shared) << A << " " << B;
    }
}

}  // namespace
