// The platform operations on Windows: the registry and INI functions themselves.
#include <windows.h>

#include "platform/platform.h"

namespace installstats::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

}  // namespace

Status OpenMachineKey(const char16_t* sub_key, RegistryKey* key) {
  HKEY opened = nullptr;
#if defined(_WIN64)
  // A 64-bit process asks for the 32-bit view, so that both builds of the
  // library read the key a 32-bit installer writes and give the same item.
  Status status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(sub_key), 0,
                                KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened);
#else
  Status status = RegOpenKeyW(HKEY_LOCAL_MACHINE, Wide(sub_key), &opened);
#endif
  if (status == kSuccess) {
    *key = opened;
  }
  return status;
}

Status QueryKeyValue(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) {
  DWORD value_type = 0;
  DWORD value_size = *size;
  Status status = RegQueryValueExW(static_cast<HKEY>(key), Wide(value_name), nullptr, &value_type,
                                   data, &value_size);
  *type = value_type;
  *size = value_size;
  return status;
}

std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_text, char16_t* buffer,
                                std::uint32_t buffer_units, const char16_t* path) {
  return GetPrivateProfileStringW(Wide(section), Wide(key), Wide(default_text),
                                  reinterpret_cast<wchar_t*>(buffer), buffer_units, Wide(path));
}

void CloseMachineKey(RegistryKey key) {
  RegCloseKey(static_cast<HKEY>(key));
}

}  // namespace installstats::platform
