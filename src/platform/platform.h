// The four registry and INI operations that the collector calls: the one seam
// between the platform-neutral core and the platform it runs on. Each platform
// folder below this one provides them; tests link a fake instead.
//
// Texts are NUL-terminated UTF-16. Status codes are the Windows error codes,
// whatever the platform, so that the core reads them alike everywhere.
#ifndef INSTALLSTATS_PLATFORM_PLATFORM_H
#define INSTALLSTATS_PLATFORM_PLATFORM_H

#include <cstdint>

namespace installstats::platform {

using Status = long;
inline constexpr Status kSuccess = 0;
inline constexpr Status kFileNotFound = 2;
inline constexpr Status kAccessDenied = 5;
inline constexpr Status kNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY
inline constexpr Status kOutOfMemory = 14;     // ERROR_OUTOFMEMORY
inline constexpr Status kMoreData = 234;
// ERROR_REGISTRY_IO_FAILED: the registry itself could not be read.
inline constexpr Status kRegistryIoFailed = 1016;

// Whether a status says that memory ran out, as Windows says it either way.
constexpr bool IsLackOfMemory(Status status) {
  return status == kNotEnoughMemory || status == kOutOfMemory;
}
// Whether a failed registry operation says nothing of the key: memory ran
// out, or the registry itself could not be read.
constexpr bool IsFailureOfTheRegistry(Status status) {
  return IsLackOfMemory(status) || status == kRegistryIoFailed;
}

inline constexpr std::uint32_t kTypeString = 1;  // REG_SZ

// An open registry key; what it points at belongs to the platform.
using RegistryKey = void*;

// Opens an existing key below HKEY_LOCAL_MACHINE, in the registry view of a
// 32-bit process, and never creates it. kSuccess stores the open key in *key,
// to be closed once with CloseMachineKey; any other status leaves *key unset.
// Lack of memory is kNotEnoughMemory or kOutOfMemory, and a registry that
// cannot be read kRegistryIoFailed, never "absent"; the same holds for
// QueryKeyValue.
Status OpenMachineKey(const char16_t* sub_key, RegistryKey* key);

// Reads a value of an open key into data, which holds *size bytes. On
// kSuccess, *type is the value's type and *size the number of bytes stored,
// a terminator included only where the value was stored with one; a value
// larger than *size gives kMoreData. Any status other than kSuccess is failure.
Status QueryKeyValue(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size);

// Copies the text of key in section of the INI file at path into buffer, which
// holds buffer_units units (at least 1): at most buffer_units - 1 units and
// always a NUL. The default is copied when the file, section or key is absent.
// Returns the number of units copied, the NUL not counted. It reports no
// status: lack of memory while reading gives the default, on every platform.
std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_text, char16_t* buffer,
                                std::uint32_t buffer_units, const char16_t* path);

// Closes a key that OpenMachineKey opened.
void CloseMachineKey(RegistryKey key);

// The four operations as one table, which the collector calls through. The
// library always hands it kPlatformOperations; a tool may put a layer of its
// own between the collector and the platform.
struct Operations {
  decltype(&OpenMachineKey) open_machine_key;
  decltype(&QueryKeyValue) query_key_value;
  decltype(&ReadProfileString) read_profile_string;
  decltype(&CloseMachineKey) close_machine_key;
};
inline constexpr Operations kPlatformOperations = {OpenMachineKey, QueryKeyValue, ReadProfileString,
                                                   CloseMachineKey};

}  // namespace installstats::platform

#endif  // INSTALLSTATS_PLATFORM_PLATFORM_H
