/*
 * Reads one option as text, opening the registry key anew on each call and turning an integer
 * value into its decimal digits.
 */
#include "host/model/EnvironmentStore.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

std::optional<std::string> StoredEnvironmentOption(const std::string& Name) {
    TRegistry Registry(KEY_READ);
    if (!Registry.OpenKeyReadOnly(EnvironmentOptionsKey) || !Registry.ValueExists(Name)) return std::nullopt;
    if (Registry.GetDataType(Name) == rdInteger) return IntToStr(Registry.ReadInteger(Name));
    return Registry.ReadString(Name);
}
