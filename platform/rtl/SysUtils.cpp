// Exceptions and strings of SysUtils; the file functions are in SysUtilsFiles.cpp.
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cstring>

// ---- Exceptions -----------------------------------------------------------
// The destructors are defined here so that each class's type information
// lives in libplatform.so alone.

Exception::Exception(std::string Msg) : FMessage(std::move(Msg)) {}
Exception::~Exception() = default;

EAbort::EAbort() : Exception("Operation aborted") {}
EAbort::EAbort(std::string Msg) : Exception(std::move(Msg)) {}
EAbort::~EAbort() = default;
EAssertionFailed::~EAssertionFailed() = default;
EListError::~EListError() = default;
ERegistryException::~ERegistryException() = default;
EConvertError::~EConvertError() = default;

void Abort() { throw EAbort(); }

void Assert(bool Condition, const char* ModuleName) {
    // A null ModuleName leaves the parentheses empty instead of constructing a string from a null
    // pointer, which would be undefined behaviour.
    if (!Condition) throw EAssertionFailed(std::string("Assertion failure (") + (ModuleName ? ModuleName : "") + ")");
}

// ---- Strings --------------------------------------------------------------

namespace {

char LowChar(char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; }

}  // namespace

std::string UpperCase(const std::string& S) {
    std::string R(S);
    for (char& C : R) C = UpCase(C);
    return R;
}

std::string LowerCase(const std::string& S) {
    std::string R(S);
    for (char& C : R) C = LowChar(C);
    return R;
}

// Compares folded bytes up to the shorter length, and the lengths decide only when that prefix is
// equal: "ab" against "ABC" matches for two bytes, then 2 < 3 gives -1.
int CompareText(const std::string& S1, const std::string& S2) {
    size_t N = std::min(S1.size(), S2.size());
    for (size_t I = 0; I < N; ++I) {
        // The bytes are held as unsigned char so that those from 0x80 up sort after ASCII, even
        // where plain char is signed.
        unsigned char A = UpCase(S1[I]), B = UpCase(S2[I]);
        if (A != B) return A < B ? -1 : 1;
    }
    return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

bool SameText(const std::string& S1, const std::string& S2) {
    // Comparing the sizes first settles most unequal pairs without folding a byte.
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

bool StartsText(std::string_view SubText, std::string_view Text) {
    if (Text.size() < SubText.size()) return false;
    for (size_t I = 0; I < SubText.size(); ++I)
        if (UpCase(Text[I]) != UpCase(SubText[I])) return false;
    return true;
}

bool EndsText(std::string_view SubText, std::string_view Text) {
    if (Text.size() < SubText.size()) return false;
    const size_t From = Text.size() - SubText.size();
    // The decrement sits in the condition so that the unsigned index stops at 0 without wrapping;
    // an empty SubText skips the loop and matches.
    for (size_t I = SubText.size(); I-- > 0;)  // from the end: most file names differ in the last letter
        if (UpCase(Text[From + I]) != UpCase(SubText[I])) return false;
    return true;
}

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would be trimmed
// as blanks.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

}  // namespace

std::string TrimLeft(const std::string& S) {
    size_t I = 0;
    while (I < S.size() && IsBlank(S[I])) ++I;
    return S.substr(I);
}

std::string TrimRight(const std::string& S) {
    size_t N = S.size();
    while (N > 0 && IsBlank(S[N - 1])) --N;
    return S.substr(0, N);
}

std::string Trim(const std::string& S) { return TrimLeft(TrimRight(S)); }

std::string StringReplace(const std::string& S, const std::string& OldPattern, const std::string& NewPattern,
                          TReplaceFlags Flags) {
    // An empty pattern is found at every position without moving From, so replacing all would
    // never end.
    if (OldPattern.empty()) return S;
    const bool IgnoreCase = Flags & rfIgnoreCase;
    // Folding keeps the length, so a position found in Haystack is valid in S. The output is
    // copied from S and keeps its letter case.
    const std::string Haystack = IgnoreCase ? UpperCase(S) : S;
    const std::string Needle = IgnoreCase ? UpperCase(OldPattern) : OldPattern;
    std::string R;
    size_t From = 0;
    while (From <= S.size()) {
        size_t At = Haystack.find(Needle, From);
        if (At == std::string::npos) break;
        R.append(S, From, At - From);
        R += NewPattern;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: replacing all "aa" by "a" in "aaa" gives "aa".
        From = At + Needle.size();
        if (!(Flags & rfReplaceAll)) break;
    }
    R.append(S, From, std::string::npos);
    return R;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

namespace {

bool TryStrToInt(const std::string& S, int& Value) {
    std::string T = Trim(S);
    const char* First = T.data();
    const char* Last = T.data() + T.size();
    // from_chars accepts a leading '-' but no '+', so the plus is stepped over here.
    if (First != Last && *First == '+') ++First;
    auto [Ptr, Ec] = std::from_chars(First, Last, Value);
    // Ptr must reach the end, which rejects "12x"; a number too large for int sets Ec. In either
    // case the callers ignore Value.
    return Ec == std::errc() && Ptr == Last && First != Last;
}

}  // namespace

int StrToInt(const std::string& S) {
    int Value = 0;
    if (!TryStrToInt(S, Value)) throw EConvertError("'" + S + "' is not a valid integer value");
    return Value;
}

int StrToIntDef(const std::string& S, int Default) {
    int Value = 0;
    return TryStrToInt(S, Value) ? Value : Default;
}

std::string Format(const std::string& Fmt, std::initializer_list<std::string> Args) {
    std::string R;
    auto Arg = Args.begin();
    for (size_t I = 0; I < Fmt.size(); ++I) {
        // A '%' as the last character has no specifier behind it and is copied as it is.
        if (Fmt[I] != '%' || I + 1 == Fmt.size()) {
            R += Fmt[I];
            continue;
        }
        char Spec = Fmt[I + 1];
        if (Spec == '%') {
            R += '%';
        } else if (Spec == 's' || Spec == 'd') {
            // Arguments are used strictly in order, and 's' and 'd' are treated alike because each
            // argument is already a string. Surplus arguments are ignored.
            if (Arg == Args.end()) throw EConvertError("Format '" + Fmt + "' invalid or incompatible with argument");
            R += *Arg++;
        } else {
            // For an unknown specifier only the '%' is copied; the next round handles the
            // character after it, so "%x" comes out unchanged.
            R += Fmt[I];
            continue;
        }
        ++I;
    }
    return R;
}
