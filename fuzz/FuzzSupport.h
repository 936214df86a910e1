#pragma once
// What every fuzz target of the project checks with: a broken property aborts
// with what broke, and the input read as a series of short strings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void Fail(const char* What, const std::string& Detail) {
    std::fprintf(stderr, "property broken: %s\n%s\n", What, Detail.c_str());
    std::abort();
}

#define CHECK(Cond, Detail)                 \
    do {                                    \
        if (!(Cond)) Fail(#Cond, (Detail)); \
    } while (0)

// The input read as bytes and strings, each string led by a byte giving its
// length modulo MaxLength; past the end, a byte is 0 and a string empty.
class TFuzzReader {
public:
    TFuzzReader(const std::string& Input, size_t MaxLength) : FInput(Input), FMaxLength(MaxLength) {}
    bool AtEnd() const { return FAt >= FInput.size(); }
    unsigned char Byte() { return AtEnd() ? 0 : static_cast<unsigned char>(FInput[FAt++]); }
    std::string Text() {
        const size_t Wanted = Byte() % FMaxLength;
        const size_t From = std::min(FAt, FInput.size());
        const size_t Length = std::min(Wanted, FInput.size() - From);
        FAt = From + Length;
        return FInput.substr(From, Length);
    }

private:
    const std::string& FInput;
    const size_t FMaxLength;
    size_t FAt = 0;
};
