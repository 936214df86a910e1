// The registry file's text: the keys and values it holds, read and written.
#include "platform/rtl/RegistryText.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

// ---- The data -------------------------------------------------------------

const TRegValue* TRegKey::FindValue(const std::string& Name) const {
    // The first match wins, and the pointer is into Values, so adding or removing values can
    // invalidate it.
    for (const TRegValue& V : Values)
        if (SameText(V.Name, Name)) return &V;
    return nullptr;
}

TRegValue* TRegKey::FindValue(const std::string& Name) {
    // as_const selects the const overload; without it this method would call itself without end.
    return const_cast<TRegValue*>(std::as_const(*this).FindValue(Name));
}

const TRegKey* TRegistryData::FindKey(const std::string& Path) const {
    const auto It = FIndex.find(UpperCase(Path));
    return It == FIndex.end() || It->second == NoSection ? nullptr : &FKeys[It->second];
}

TRegKey* TRegistryData::FindKey(const std::string& Path) {
    return const_cast<TRegKey*>(std::as_const(*this).FindKey(Path));
}

// Parents without a section count as existing. With just [HKEY_CURRENT_USER\A\B] in the file,
// HKEY_CURRENT_USER\A exists here while FindKey answers null for it.
bool TRegistryData::KeyExists(const std::string& Path) const { return FIndex.count(UpperCase(Path)) != 0; }

TRegKey& TRegistryData::CreateKey(const std::string& Path) {
    // The hive itself gets no section.
    const size_t HiveEnd = Path.find('\\');
    // Parents are added from the top down, so their sections precede the key's own. For
    // HKEY_CURRENT_USER\A\B the loop adds HKEY_CURRENT_USER\A, and the last line adds the full
    // path.
    if (HiveEnd != std::string::npos)
        for (size_t At = Path.find('\\', HiveEnd + 1); At != std::string::npos; At = Path.find('\\', At + 1))
            AddKey(Path.substr(0, At));
    return AddKey(Path);
}

// Finds the key or appends a section for it. The reference is into FKeys, so it must not be used
// after a later call that appends another key.
TRegKey& TRegistryData::AddKey(const std::string& Path) {
    std::string Upper = UpperCase(Path);
    auto [It, Added] = FIndex.try_emplace(Upper, FKeys.size());
    // A known key is returned with the letter case it was first given, so a section repeated in a
    // file adds to the first one.
    if (!Added && It->second != NoSection) return FKeys[It->second];
    It->second = FKeys.size();
    FKeys.push_back({Path, {}});
    // The keys above it, up to the first one already known: those above that are known too.
    for (size_t At = Upper.rfind('\\'); At != std::string::npos && At > 0; At = Upper.rfind('\\', At - 1)) {
        // Upper is cut in place: A\B\C becomes A\B, then A.
        Upper.resize(At);
        if (!FIndex.try_emplace(Upper, NoSection).second) break;
    }
    return FKeys.back();
}

// ---- Parsing --------------------------------------------------------------

namespace {

class TParser {
public:
    // Splits the text into lines, accepting both LF and CRLF ends. A final line without a line
    // break is kept, and a final line break adds no empty line.
    TParser(const std::string& Text, const std::string& FileName) : FFileName(FileName) {
        size_t From = 0;
        while (From < Text.size()) {
            size_t To = Text.find('\n', From);
            if (To == std::string::npos) To = Text.size();
            std::string Line = Text.substr(From, To - From);
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            FLines.push_back(std::move(Line));
            From = To + 1;
        }
        // A UTF-8 byte order mark must go before the blank test and the REGEDIT4 test, as both
        // would fail on it.
        if (!FLines.empty() && FLines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) FLines[0].erase(0, 3);
        FBlank = std::all_of(FLines.begin(), FLines.end(), [](const std::string& L) { return Trim(L).empty(); });
    }

    TRegistryData Parse() {
        TRegistryData Data;
        // An empty or blank file is an empty store, not an error. This also guarantees that
        // FLines[0] exists below.
        if (FBlank) return Data;
        if (Trim(FLines[0]) != "REGEDIT4") Fail(1, "the first line must be REGEDIT4");
        TRegKey* Key = nullptr;
        std::string KeyTag;  // the open key's index, prefixed to its value names in ValueIndex
        // Every value read so far, by key and upper-case name: its index in the key's values.
        std::unordered_map<std::string, size_t> ValueIndex;
        // HexValue moves FLine over continuation lines, so the loop resumes after the last line it
        // consumed.
        for (FLine = 1; FLine < FLines.size(); ++FLine) {
            const std::string Line = TrimLeft(FLines[FLine]);
            if (Line.empty() || Line[0] == ';') continue;
            if (Line[0] == '[') {
                // The pointer stays good while values are read, because the next AddKey call comes
                // with the next section line, which sets it anew.
                Key = &Data.AddKey(SectionName(TrimRight(Line)));
                // The colon keeps keys apart: without it, name "2X" in key 1 and name "X" in key
                // 12 would both be indexed as "12X". A repeated section has the same index, so its
                // duplicates are found too.
                KeyTag = IntToStr(int64_t(Key - Data.Keys().data())) + ':';
            } else if (Line[0] == '"' || Line[0] == '@') {
                if (!Key) Fail(FLine + 1, "a value before the first key");
                TRegValue V = Value(Line);
                // A name given twice keeps the last value, as an import would.
                auto [It, Added] = ValueIndex.try_emplace(KeyTag + UpperCase(V.Name), Key->Values.size());
                // The later value takes the earlier one's place in the order, but brings its own
                // spelling of the name.
                if (Added)
                    Key->Values.push_back(std::move(V));
                else
                    Key->Values[It->second] = std::move(V);
            } else {
                Fail(FLine + 1, "neither a key nor a value");
            }
        }
        return Data;
    }

private:
    // Line is counted from 1, which is why callers add one to the 0-based FLine.
    [[noreturn]] void Fail(size_t Line, const std::string& Reason) const {
        throw ERegistryException(FFileName + "(" + IntToStr(int64_t(Line)) + "): " + Reason);
    }

    std::string SectionName(const std::string& Line) const {
        // The size test also refuses an empty name, "[]". Only the last character is checked, so a
        // ']' inside the name is kept.
        if (Line.size() < 3 || Line.back() != ']') Fail(FLine + 1, "a key name must be closed by ]");
        if (Line[1] == '-') Fail(FLine + 1, "removing keys is not supported");
        return Line.substr(1, Line.size() - 2);
    }

    // Reads a quoted text starting at Line[P] == '"' and leaves P after it.
    std::string Quoted(const std::string& Line, size_t& P) const {
        std::string R;
        for (++P;;) {
            // Plain stretches are copied whole up to the next quote or backslash. This undoes
            // QuotedText: backslash and n give a line break, a doubled backslash gives one, while
            // the \t in "C:\temp" stays two characters.
            const size_t Stop = Line.find_first_of("\"\\", P);
            if (Stop == std::string::npos) Fail(FLine + 1, "a quoted text is not closed");
            R.append(Line, P, Stop - P);
            P = Stop + 1;
            if (Line[Stop] == '"') return R;
            // A backslash at the very end has no character to escape, and reading on would pass
            // the end of the line.
            if (P == Line.size()) Fail(FLine + 1, "a quoted text is not closed");
            const char E = Line[P++];
            if (E == 'n')
                R += '\n';
            else if (E == 'r')
                R += '\r';
            else if (E == '\\' || E == '"')
                R += E;
            else
                R += {'\\', E};  // not an escape: kept as written
        }
    }

    static int HexDigit(char C) {
        if (C >= '0' && C <= '9') return C - '0';
        if (C >= 'a' && C <= 'f') return C - 'a' + 10;
        if (C >= 'A' && C <= 'F') return C - 'A' + 10;
        return -1;
    }

    TRegValue Value(const std::string& Line) {
        TRegValue V;
        size_t P = 0;
        // '@' marks the value with the empty name; RegistryText writes it back the same way.
        if (Line[0] == '@')
            ++P;
        else
            V.Name = Quoted(Line, P);
        while (P < Line.size() && Line[P] == ' ') ++P;
        if (P >= Line.size() || Line[P] != '=') Fail(FLine + 1, "'=' expected after the value name");
        ++P;
        while (P < Line.size() && Line[P] == ' ') ++P;
        const std::string Rest = Line.substr(P);
        if (!Rest.empty() && Rest[0] == '"') {
            V.Kind = TRegValue::rkString;
            size_t End = 0;
            V.Text = Quoted(Rest, End);
            // Quoted left End just past the closing quote, so anything but blanks after it is
            // refused rather than dropped.
            if (!Trim(Rest.substr(End)).empty()) Fail(FLine + 1, "text after the string value");
        } else if (StartsText("dword:", Rest)) {
            V.Kind = TRegValue::rkInteger;
            // The 32 bits are reinterpreted as signed: dword:ffffffff reads as -1, matching the
            // unsigned cast in RegistryText.
            V.Integer = int32_t(DWord(Trim(Rest.substr(6))));
        } else if (StartsText("hex", Rest)) {
            // Only the prefix is tested here; HexValue checks the full type and may read further
            // lines.
            HexValue(Rest, V);
        } else if (!Rest.empty() && Rest[0] == '-') {
            Fail(FLine + 1, "removing values is not supported");
        } else {
            Fail(FLine + 1, "unknown value type");
        }
        return V;
    }

    uint32_t DWord(const std::string& Digits) const {
        // Eight digits fill 32 bits exactly, so the sum below cannot overflow. For "1F" it goes 1,
        // then 1 * 16 + 15 = 31.
        if (Digits.empty() || Digits.size() > 8) Fail(FLine + 1, "a dword needs 1 to 8 hexadecimal digits");
        uint32_t N = 0;
        for (const char C : Digits) {
            const int D = HexDigit(C);
            if (D < 0) Fail(FLine + 1, "a dword needs hexadecimal digits");
            N = N * 16 + uint32_t(D);
        }
        return N;
    }

    // hex:... or hex(N):..., continued on the next lines after a trailing '\'.
    void HexValue(const std::string& First, TRegValue& V) {
        // Errors are reported at the line where the value starts, although FLine advances below.
        const size_t StartLine = FLine;
        std::string All = TrimRight(First);
        while (!All.empty() && All.back() == '\\') {
            // The backslash is dropped and the next line joined without its indent: "hex(1):61,\"
            // followed by "  62,00" becomes "hex(1):61,62,00".
            All.pop_back();
            if (++FLine >= FLines.size()) Fail(StartLine + 1, "a continued hex value ends with the file");
            All += Trim(FLines[FLine]);
        }
        size_t Colon = All.find(':');
        if (Colon == std::string::npos) Fail(StartLine + 1, "':' expected after hex");
        std::string Type = LowerCase(All.substr(0, Colon));
        // More than five characters means something stands between the parentheses, so "hex()" is
        // refused.
        if (Type != "hex" && !(Type.size() > 5 && Type.compare(0, 4, "hex(") == 0 && Type.back() == ')'))
            Fail(StartLine + 1, "unknown value type");
        // Written with a raw pointer: a long value has thousands of bytes. The
        // text is read to its end, a NUL included: blanks and NULs pad the bytes.
        std::string Bytes(All.size() / 3 + 1, '\0');
        // Out cannot pass the end of the buffer: each byte but the last takes at least three
        // characters of text, two digits and a comma. "hex:61,62" has 9 characters, which gives 4
        // places for 2 bytes.
        char* Out = Bytes.data();
        const char* P = All.data() + Colon + 1;
        const char* const End = All.data() + All.size();
        const auto SkipPadding = [&] {
            while (P < End && (*P == ' ' || *P == '\0')) ++P;
        };
        SkipPadding();
        while (P < End) {
            // Low becomes -1 when either digit is bad or the text ends after the first, so one
            // test covers all three cases and P[1] is not read past the end.
            const int High = HexDigit(P[0]), Low = High < 0 || P + 1 == End ? -1 : HexDigit(P[1]);
            if (Low < 0) Fail(StartLine + 1, "hex bytes must be two hexadecimal digits each");
            *Out++ = char(High * 16 + Low);
            P += 2;
            SkipPadding();
            // A comma after the last byte is accepted, since the loop then simply ends.
            if (P < End && *P == ',')
                ++P;
            else if (P < End)
                Fail(StartLine + 1, "hex bytes must be separated by commas");
            SkipPadding();
        }
        // Cuts off the places that were reserved but not filled.
        Bytes.resize(size_t(Out - Bytes.data()));
        if (Type == "hex(1)") {
            V.Kind = TRegValue::rkString;
            // One final NUL is the terminator that HexString adds; NULs before it belong to the
            // text. 61,62,00 gives "ab".
            if (!Bytes.empty() && Bytes.back() == '\0') Bytes.pop_back();
            V.Text = Bytes;
        } else {
            // Other types are not decoded. The joined text is kept with its type prefix, so
            // RegistryText can write the value back.
            V.Kind = TRegValue::rkOther;
            V.Text = All;
        }
    }

    std::string FFileName;
    std::vector<std::string> FLines;
    bool FBlank = true;
    size_t FLine = 0;  // 0-based index of the line being read
};

}  // namespace

// Answers the complete data or raises ERegistryException; a caller never gets a half-read file.
TRegistryData ParseRegistryText(const std::string& Text, const std::string& FileName) {
    return TParser(Text, FileName).Parse();
}

// ---- Writing --------------------------------------------------------------

namespace {

// Line breaks only occur here in names: a string holding one is written in hex.
std::string QuotedText(const std::string& S) {
    std::string R = "\"";
    size_t From = 0;
    for (;;) {
        // These four characters are escaped so that the result stays on one line and Quoted can
        // restore it. a\b is written as "a\\b".
        const size_t Stop = S.find_first_of("\\\"\n\r", From);
        R.append(S, From, Stop == std::string::npos ? std::string::npos : Stop - From);
        if (Stop == std::string::npos) break;
        const char C = S[Stop];
        R += '\\';
        R += C == '\n' ? 'n' : C == '\r' ? 'r' : C;
        From = Stop + 1;
    }
    return R + '"';
}

bool HasControl(const std::string& S) {
    // Where char is signed, the bytes of non-ASCII text are negative and would count as control
    // characters without the cast.
    return std::any_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) < ' '; });
}

// The bytes and a final 00, wrapped as the format's editors wrap them.
std::string HexString(const std::string& Prefix, const std::string& S) {
    static const char Digits[] = "0123456789abcdef";
    const std::string Head = Prefix + "hex(1):";
    const size_t Count = S.size() + 1;
    // Three characters per byte, plus four for each wrap. A continuation line takes 25 bytes (2 +
    // 25 * 3 = 77, past 75), and a long name can force one early wrap after the first byte, so a
    // wrap per 20 bytes plus one is enough room.
    std::string R(Head.size() + Count * 3 + (Count / 20 + 1) * 4, '\0');
    char* Out = std::copy(Head.begin(), Head.end(), R.data());
    size_t Column = Head.size();
    for (size_t I = 0; I < Count; ++I) {
        // The last round is one past the text and writes the closing 00.
        const auto B = I < S.size() ? static_cast<unsigned char>(S[I]) : 0;
        *Out++ = Digits[B >> 4];
        *Out++ = Digits[B & 15];
        Column += 2;
        if (I + 1 < Count) {
            *Out++ = ',';
            // The line is broken right after a comma, never inside a byte, which lets HexValue
            // join the pieces by dropping the backslash and the indent.
            if (++Column > 75) {
                Out = std::copy_n("\\\n  ", 4, Out);
                // The next line already holds its indent of two blanks.
                Column = 2;
            }
        }
    }
    R.resize(size_t(Out - R.data()));
    return R;
}

}  // namespace

// Writes the sections in the order of FKeys. Parents without a section are left out, as AddKey
// derives them again on reading. TRegistryStore::Update caches its data as the parse of this text,
// so whatever is written here must read back as the same data.
std::string RegistryText(const TRegistryData& Data) {
    std::string R = "REGEDIT4\n\n";
    for (const TRegKey& K : Data.Keys()) {
        // The path is written without escapes, which is why OpenKey refuses to create a name with
        // control characters.
        R += '[' + K.Path + "]\n";
        for (const TRegValue& V : K.Values) {
            const std::string Prefix = (V.Name.empty() ? std::string("@") : QuotedText(V.Name)) + '=';
            switch (V.Kind) {
                case TRegValue::rkString:
                    // Text with a line break, tab or other control character goes out as hex(1)
                    // bytes, the rest as readable quoted text.
                    if (HasControl(V.Text))
                        R += HexString(Prefix, V.Text);
                    else
                        R += Prefix + QuotedText(V.Text);
                    break;
                case TRegValue::rkInteger: {
                    char Digits[16];
                    // The cast gives negative numbers their 32-bit pattern: -1 is written as
                    // ffffffff and 255 as 000000ff.
                    std::snprintf(Digits, sizeof Digits, "%08x", static_cast<uint32_t>(V.Integer));
                    R += Prefix + "dword:" + Digits;
                    break;
                }
                case TRegValue::rkOther:
                    // V.Text already begins with its own type, such as "hex:", so only the name is
                    // put before it. A value that was wrapped in the file comes back as one line.
                    R += Prefix + V.Text;
                    break;
            }
            R += '\n';
        }
        R += '\n';
    }
    return R;
}
