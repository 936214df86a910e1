#pragma once
// TRegistry over the per-user store (RegistryStore.h). The only hive is
// HKEY_CURRENT_USER. Key paths use '\'; a leading '\' makes a path absolute,
// otherwise it is relative to the open key. Keys and value names compare
// without regard to letter case. Every operation sees the file as it is now
// (its parse is reused while the file is unchanged).
#include "platform/rtl/Platform.h"
#include "platform/rtl/RegistryStore.h"
#include "platform/rtl/SysUtils.h"  // ERegistryException

#include <cstdint>
#include <string>

class TStringList;

constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdInteger };

class PLATFORM_API TRegistry {
public:
    explicit TRegistry(uint32_t Access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    uint32_t Access() const { return FAccess; }

    // Answers whether the key is now open. CanCreate creates it and its
    // parents, which needs write access; without it nothing touches the disk.
    // With write access the key opens only when the file can be written. A key
    // whose name holds a control character is never created.
    // A store file that does not parse raises ERegistryException.
    bool OpenKey(const std::string& Key, bool CanCreate);
    // Sets the access to KEY_READ and opens without creating.
    bool OpenKeyReadOnly(const std::string& Key);
    // The open key without the hive ("Software\Orbisk"), empty when none is open.
    std::string CurrentPath() const;
    bool KeyExists(const std::string& Key);

    bool ValueExists(const std::string& Name);
    TRegDataType GetDataType(const std::string& Name);
    void GetValueNames(TStringList& Names);
    // A missing value reads as "", an integer value raises "Invalid data type for 'NAME'".
    std::string ReadString(const std::string& Name);
    // A missing value raises "Failed to get data for 'NAME'", a string value
    // "Invalid data type for 'NAME'".
    int ReadInteger(const std::string& Name);
    // Without an open key, write access or a writable file: ERegistryException
    // "Failed to set data for 'NAME'", followed by LastErrorMsg when it tells why.
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteInteger(const std::string& Name, int Value);
    bool DeleteValue(const std::string& Name);
    // Why the file could not be written by the last write or opening for
    // writing ("the file is read-only", "No space left on device"); empty when it could.
    const std::string& LastErrorMsg() const { return FLastError; }

private:
    std::string ResolveKey(const std::string& Key) const;
    const TRegValue* FindValue(const TRegistryData& Data, const std::string& Name) const;
    void WriteValue(const std::string& Name, const TRegValue& Value);
    [[noreturn]] void FailedToSetData(const std::string& Name) const;
    bool CanWrite() const { return (FAccess & KEY_WRITE & ~KEY_READ) != 0; }

    TRegistryStore FStore;
    uint32_t FAccess;
    std::string FCurrentKey;  // the store's section name; empty when none is open
    std::string FLastError;
};
