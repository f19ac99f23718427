// Writes keys, values and links below HKEY_LOCAL_MACHINE with the real
// registry calls, so that a test knows the exact bytes a reader will find.
// Each function returns empty on success, else what went wrong.
#ifndef INSTALLSTATS_TESTS_SUPPORT_MACHINE_REGISTRY_H
#define INSTALLSTATS_TESTS_SUPPORT_MACHINE_REGISTRY_H

#include <windows.h>

#include <string>

namespace test_registry {

// What follows a value's data in the buffer handed to RegSetValueExW unless
// a caller asks otherwise. Wine stores one more NUL unit for a string value
// when the unit after the data is NUL, so these bytes are not.
extern const std::string kBytesAfterData;

// key (with the keys above it) in the view that view_flag names: 0 for the
// caller's own, KEY_WOW64_32KEY or KEY_WOW64_64KEY.
std::string CreateMachineKey(const wchar_t* key, REGSAM view_flag);

// value_name of key (created as needed) set to type and exactly the bytes of
// data, which are followed by `after` in the buffer handed over.
std::string WriteMachineValue(const wchar_t* key, REGSAM view_flag, const wchar_t* value_name,
                              DWORD type, const std::string& data,
                              const std::string& after = kBytesAfterData);

// key made a link to target, a full path (\Registry\Machine\...); the key's
// parent is created as needed. RegCreateKeyExW makes no link under Wine;
// NtCreateKey does.
std::string CreateMachineLink(const std::wstring& key, REGSAM view_flag,
                              const std::wstring& target);

}  // namespace test_registry

#endif  // INSTALLSTATS_TESTS_SUPPORT_MACHINE_REGISTRY_H
