// Reading a whole editor text block by block, and finding an item regardless of ASCII case.
#include "ide/uIDEHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
// A reader over a fixed text that records every block read asked of it.
class TCountingReader : public TInterfacedObject, public virtual IOTAEditReader {
public:
    explicit TCountingReader(std::string Text) : FText(std::move(Text)) {}
    struct TRead {
        int Position, Count, Answer;
        bool operator==(const TRead&) const = default;
    };
    std::vector<TRead> Reads;

    int GetText(int Position, char* Buffer, int Count) override {
        int answer = std::clamp(int(FText.size()) - Position, 0, Count);
        std::memcpy(Buffer, FText.data() + Position, size_t(answer));
        Reads.push_back({Position, Count, answer});
        return answer;
    }

private:
    std::string FText;
};

std::string TextOf(size_t Length) {
    std::string text(Length, ' ');
    // Every byte value, NUL and high bytes included, so nothing ends at a zero.
    for (size_t i = 0; i < Length; ++i) text[i] = char(i * 7 % 256);
    return text;
}

TEST(ReadEditorText, ReadsWholeBlocksUntilAShortOne) {
    using TRead = TCountingReader::TRead;
    struct Case {
        const char* Name;
        size_t Length;
        std::vector<TRead> Reads;
    };
    const Case cases[] = {
        {"empty buffer", 0, {{0, 4096, 0}}},
        {"short text", 100, {{0, 4096, 100}}},
        {"exactly one block", 4096, {{0, 4096, 4096}, {4096, 4096, 0}}},
        {"two and a half blocks", 10240, {{0, 4096, 4096}, {4096, 4096, 4096}, {8192, 4096, 2048}}},
        {"one past two blocks", 8193, {{0, 4096, 4096}, {4096, 4096, 4096}, {8192, 4096, 1}}},
    };
    for (const Case& c : cases) {
        std::string text = TextOf(c.Length);
        auto* reader = new TCountingReader(text);
        InterfacePtr<IOTAEditReader> ref(reader);
        EXPECT_EQ(ReadEditorText(ref), text) << c.Name;
        EXPECT_EQ(reader->Reads, c.Reads) << c.Name;
    }
}

TEST(IndexOfText, FirstItemEqualIgnoringAsciiCase) {
    TStringList list;
    EXPECT_EQ(IndexOfText("uMain", list), -1);
    list.SetCommaText("alpha,uMain,UMAIN,\xe9t\xe9,Beta");
    const std::pair<const char*, int> cases[] = {
        {"ALPHA", 0},       // lower-case item, text in capitals
        {"umain", 1},       // two items differ only in case: the lower index
        {"\xe9t\xe9", 3},   // bytes outside A to Z match themselves...
        {"\xc9T\xc9", -1},  // ...and nothing else
        {"Bet", -1},       {"", -1},
    };
    for (auto [text, index] : cases) EXPECT_EQ(IndexOfText(text, list), index) << text;
}
}  // namespace
