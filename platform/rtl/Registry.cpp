// TRegistry: one handle on a key of the per-user store.
#include "platform/rtl/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// Key paths are kept in full, starting with this hive name, and the open key is just such a path
// held in FCurrentKey, not a handle into the store. Reads look the path up afresh in a snapshot
// from FStore.Load, while writes run as a callback inside FStore.Update, on a copy of the data
// loaded under the file lock. So a key must be opened before its values are used, and it may have
// vanished between two calls.
const std::string Hive = "HKEY_CURRENT_USER";

}  // namespace

// Write access is judged by the bits KEY_WRITE has and KEY_READ lacks, 0x20006 & ~0x20019 = 0x6;
// the shared 0x20000 proves nothing.
TRegistry::TRegistry(uint32_t Access) : FAccess(Access) {}

TRegistry::~TRegistry() = default;

// With "HKEY_CURRENT_USER\Software" open, "A\" gives "HKEY_CURRENT_USER\Software\A" and "\A" gives
// "HKEY_CURRENT_USER\A". An empty key stands for the open one, or for the hive when none is open.
std::string TRegistry::ResolveKey(const std::string& Key) const {
    std::string K = Key;
    while (!K.empty() && K.back() == '\\') K.pop_back();
    if (!K.empty() && K[0] == '\\') return Hive + K;
    const std::string Base = FCurrentKey.empty() ? Hive : FCurrentKey;
    return K.empty() ? Base : Base + '\\' + K;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    const std::string Path = ResolveKey(Key);
    // A key opened for writing must be writable: a read-only file opens nothing for writing.
    if (CanWrite()) {
        FLastError = FStore.WhyNotWritable();
        if (!FLastError.empty()) return false;
    }
    bool Opened = false;
    if (CanCreate && CanWrite()) {
        // A line break in a key's name would cut its line in the file in two.
        if (std::any_of(Path.begin(), Path.end(), [](char C) { return static_cast<unsigned char>(C) < ' '; })) {
            FLastError = "a key's name holds a control character";
            return false;
        }
        // Returning false skips the rewrite but still yields an empty error, so a key that exists
        // already counts as opened.
        FLastError = FStore.Update([&](TRegistryData& Data) {
            if (Data.KeyExists(Path)) return false;
            Data.CreateKey(Path);
            return true;
        });
        Opened = FLastError.empty();
    } else {
        Opened = FStore.Load()->KeyExists(Path);
    }
    // A failed open leaves the previous key open.
    if (Opened) FCurrentKey = Path;
    return Opened;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
    // The access stays reduced afterwards, so later writes through this object are refused.
    FAccess = KEY_READ;
    return OpenKey(Key, false);
}

std::string TRegistry::CurrentPath() const {
    // Also empty when the hive itself is open; the + 1 skips the backslash after its 17
    // characters.
    return FCurrentKey.size() > Hive.size() ? FCurrentKey.substr(Hive.size() + 1) : std::string();
}

bool TRegistry::KeyExists(const std::string& Key) { return FStore.Load()->KeyExists(ResolveKey(Key)); }

// The result points into Data, so the caller must hold the snapshot for as long as it uses the
// value.
const TRegValue* TRegistry::FindValue(const TRegistryData& Data, const std::string& Name) const {
    if (FCurrentKey.empty()) return nullptr;
    const TRegKey* K = Data.FindKey(FCurrentKey);
    return K ? K->FindValue(Name) : nullptr;
}

bool TRegistry::ValueExists(const std::string& Name) { return FindValue(*FStore.Load(), Name) != nullptr; }

TRegDataType TRegistry::GetDataType(const std::string& Name) {
    const auto Data = FStore.Load();
    const TRegValue* V = FindValue(*Data, Name);
    if (!V) return rdUnknown;
    return V->Kind == TRegValue::rkString ? rdString : V->Kind == TRegValue::rkInteger ? rdInteger : rdUnknown;
}

void TRegistry::GetValueNames(TStringList& Names) {
    Names.Clear();
    if (FCurrentKey.empty()) return;
    const auto Data = FStore.Load();
    if (const TRegKey* K = Data->FindKey(FCurrentKey))
        for (const TRegValue& V : K->Values) Names.Add(V.Name);
}

std::string TRegistry::ReadString(const std::string& Name) {
    const auto Data = FStore.Load();
    const TRegValue* V = FindValue(*Data, Name);
    if (!V) return std::string();
    if (V->Kind != TRegValue::rkString) throw ERegistryException("Invalid data type for '" + Name + "'");
    return V->Text;
}

int TRegistry::ReadInteger(const std::string& Name) {
    const auto Data = FStore.Load();
    const TRegValue* V = FindValue(*Data, Name);
    if (!V) throw ERegistryException("Failed to get data for '" + Name + "'");
    if (V->Kind != TRegValue::rkInteger) throw ERegistryException("Invalid data type for '" + Name + "'");
    return V->Integer;
}

void TRegistry::WriteValue(const std::string& Name, const TRegValue& Value) {
    if (FCurrentKey.empty() || !CanWrite()) FailedToSetData(Name);
    FLastError = FStore.Update([&](TRegistryData& Data) {
        TRegKey& K = Data.AddKey(FCurrentKey);  // recreated if someone removed it meanwhile
        TRegValue* Old = K.FindValue(Name);
        if (!Old) {
            K.Values.push_back(Value);
            return true;
        }
        // An equal value leaves the file untouched and still counts as success.
        if (Old->Kind == Value.Kind && Old->Text == Value.Text && Old->Integer == Value.Integer) return false;
        Old->Kind = Value.Kind;  // the name keeps the letter case it was created with
        Old->Text = Value.Text;
        Old->Integer = Value.Integer;
        return true;
    });
    if (!FLastError.empty()) FailedToSetData(Name);
}

void TRegistry::FailedToSetData(const std::string& Name) const {
    throw ERegistryException("Failed to set data for '" + Name + "'" + (FLastError.empty() ? "" : ": " + FLastError));
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    TRegValue V;
    V.Name = Name;
    V.Kind = TRegValue::rkString;
    V.Text = Value;
    WriteValue(Name, V);
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
    TRegValue V;
    V.Name = Name;
    V.Kind = TRegValue::rkInteger;
    V.Integer = Value;
    WriteValue(Name, V);
}

bool TRegistry::DeleteValue(const std::string& Name) {
    if (FCurrentKey.empty() || !CanWrite()) return false;
    bool Removed = false;
    FLastError = FStore.Update([&](TRegistryData& Data) {
        // Unlike WriteValue, this does not recreate a key that is gone.
        TRegKey* K = Data.FindKey(FCurrentKey);
        if (!K) return false;
        auto It = std::find_if(K->Values.begin(), K->Values.end(),
                               [&](const TRegValue& V) { return SameText(V.Name, Name); });
        if (It == K->Values.end()) return false;
        K->Values.erase(It);
        Removed = true;
        return true;
    });
    // Removed is set before the file is written, and an empty error also covers a value that was
    // not there, so both are needed.
    return FLastError.empty() && Removed;
}
