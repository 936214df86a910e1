// libFuzzer target over the settings store's texts: the registry file and comma
// text. Checked for every input: a registry text either parses or raises
// ERegistryException; what parses is written and read back the same, and writing
// that again gives the same text; registry data made from the input's bytes (as
// the store's writes make it) is written and read back the same; a list written
// as comma text reads back item for item, and comma text read and written once
// reads back the same list.

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/RegistryText.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <string>

namespace {

bool SameData(const TRegistryData& A, const TRegistryData& B) {
    if (A.Keys().size() != B.Keys().size()) return false;
    for (size_t I = 0; I < A.Keys().size(); ++I) {
        const TRegKey &K = A.Keys()[I], &L = B.Keys()[I];
        if (K.Path != L.Path || K.Values.size() != L.Values.size()) return false;
        for (size_t J = 0; J < K.Values.size(); ++J) {
            const TRegValue &V = K.Values[J], &W = L.Values[J];
            if (V.Name != W.Name || V.Kind != W.Kind) return false;
            if (V.Kind == TRegValue::rkInteger ? V.Integer != W.Integer : V.Text != W.Text) return false;
        }
    }
    return true;
}

TRegistryData Reparsed(const std::string& Text) {
    try {
        return ParseRegistryText(Text, "written.reg");
    } catch (const ERegistryException& E) {
        Fail("written text parses", E.Message() + "\n" + Text);
    }
}

void CheckRegistryText(const std::string& Input) {
    TRegistryData Data;
    try {
        Data = ParseRegistryText(Input, "input.reg");
    } catch (const ERegistryException&) {
        return;  // reported as the store reports it; anything else escapes and fails
    }
    const std::string Written = RegistryText(Data);
    const TRegistryData Again = Reparsed(Written);
    CHECK(SameData(Data, Again), Written);
    CHECK(RegistryText(Again) == Written, Written);
}

// As TRegistry writes: keys as OpenKey creates them (no control characters in
// their names), values added or replaced by their name without regard to case.
void CheckRegistryData(const std::string& Input) {
    TRegistryData Data;
    TRegKey* Key = nullptr;
    TFuzzReader In(Input, 48);
    while (!In.AtEnd()) {
        const unsigned char What = In.Byte() % 3;
        if (What == 0 || !Key) {
            std::string Name = In.Text();
            bool Control = false;
            for (char C : Name) Control = Control || static_cast<unsigned char>(C) < ' ';
            if (Control) continue;
            Key = &Data.CreateKey("HKEY_CURRENT_USER\\Software\\" + Name);
            continue;
        }
        TRegValue V;
        V.Name = In.Text();
        if (What == 1) {
            V.Kind = TRegValue::rkString;
            V.Text = In.Text();
        } else {
            V.Kind = TRegValue::rkInteger;
            for (int I = 0; I < 4; ++I) V.Integer = int32_t(uint32_t(V.Integer) << 8 | In.Byte());
        }
        if (TRegValue* Old = Key->FindValue(V.Name)) {
            Old->Kind = V.Kind;
            Old->Text = V.Text;
            Old->Integer = V.Integer;
        } else {
            Key->Values.push_back(V);
        }
        Key = Data.FindKey(Key->Path);  // CreateKey may have moved it
    }
    const std::string Written = RegistryText(Data);
    CHECK(SameData(Data, Reparsed(Written)), Written);
}

std::string Items(const TStringList& List) {
    std::string R;
    for (int I = 0; I < List.Count(); ++I) R += "[" + List[I] + "]";
    return R;
}

void CheckCommaText(const std::string& Input) {
    TStringList Made;
    for (TFuzzReader In(Input, 48); !In.AtEnd();) Made.Add(In.Text());
    TStringList Read;
    Read.SetCommaText(Made.CommaText());
    CHECK(Items(Read) == Items(Made), Made.CommaText() + "\n" + Items(Made) + "\n" + Items(Read));

    TStringList Once, Twice;
    Once.SetCommaText(Input);
    Twice.SetCommaText(Once.CommaText());
    CHECK(Items(Twice) == Items(Once), Once.CommaText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 1 << 16) return 0;
    const std::string Input(reinterpret_cast<const char*>(Data), Size);
    CheckRegistryText(Input);
    CheckRegistryData(Input);
    CheckCommaText(Input);
    return 0;
}
