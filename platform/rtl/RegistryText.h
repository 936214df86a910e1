#pragma once
// The registry file's text: REGEDIT4, so that a user can read it and
// import it elsewhere.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Orbisk\Vintrel]
//   "FindExtensions"=".pas,.inc,.int"
//   "TFrmUnitFinder-Width"=dword:00000280
//   "Note"=hex(1):6c,69,6e,65,0a,6e,65,78,74,00
//
// Names and strings escape '"' and '\' with a '\'. A string holding a line
// break (or any byte below ' ') is written as hex(1): its bytes and a final
// 00, as the 8-bit format stores a plain string value. A name holding a line
// break writes it as \n or \r. Values of other types and other hives are
// kept as they are, byte for byte; a NUL is an ordinary character of a line.
#include "platform/rtl/Platform.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct PLATFORM_API TRegValue {
    enum TKind { rkString, rkInteger, rkOther };
    std::string Name;  // "" is the key's default value, written as @
    TKind Kind = rkString;
    std::string Text;  // rkString: the string; rkOther: the text after '=', verbatim
    int32_t Integer = 0;
};

struct PLATFORM_API TRegKey {
    std::string Path;  // the section name, e.g. "HKEY_CURRENT_USER\Software\Orbisk"
    std::vector<TRegValue> Values;
    const TRegValue* FindValue(const std::string& Name) const;
    TRegValue* FindValue(const std::string& Name);
};

// The keys in file order, indexed by path, so that a file of many keys reads in
// time linear in its size.
class PLATFORM_API TRegistryData {
public:
    const std::vector<TRegKey>& Keys() const { return FKeys; }
    const TRegKey* FindKey(const std::string& Path) const;
    TRegKey* FindKey(const std::string& Path);
    // A key is there when it has a section or a subkey has one.
    bool KeyExists(const std::string& Path) const;
    // Adds sections for the key and its missing parents; answers the key's.
    TRegKey& CreateKey(const std::string& Path);
    // The key's section, added at the end when it has none.
    TRegKey& AddKey(const std::string& Path);

private:
    std::vector<TRegKey> FKeys;
    // Every key with a section and every key above one, by upper-case path:
    // the index of its section in FKeys, or NoSection.
    static constexpr size_t NoSection = size_t(-1);
    std::unordered_map<std::string, size_t> FIndex;
};

// Raise ERegistryException "FILE(LINE): REASON" for text that does not parse.
PLATFORM_API TRegistryData ParseRegistryText(const std::string& Text, const std::string& FileName);
PLATFORM_API std::string RegistryText(const TRegistryData& Data);
