// Puts the product's registry key into a chosen registry view with the real
// registry API, and reads back what was stored, so that a case knows the
// exact bytes the library will find.
#ifndef INSTALLSTATS_TESTS_DLL_UNDER_WINE_REGISTRY_FIXTURE_H
#define INSTALLSTATS_TESTS_DLL_UNDER_WINE_REGISTRY_FIXTURE_H

#include <windows.h>

#include <string>

namespace wine_test {

// HKEY_LOCAL_MACHINE as a 32-bit or a 64-bit process sees it. On a 32-bit
// system both name the one registry.
enum class RegistryView : REGSAM { k32Bit = KEY_WOW64_32KEY, k64Bit = KEY_WOW64_64KEY };

extern const wchar_t kProductKey[];
extern const wchar_t kDataFolderValue[];

// Deletes the product's key with its values from view. True when it is gone.
bool RemoveProductKey(RegistryView view);

// Creates the product's key in view and stores value_name with type and
// exactly the bytes of data, then reads it back. Empty on success, otherwise
// what went wrong or what was stored instead.
std::string WriteProductValue(RegistryView view, const wchar_t* value_name, DWORD type,
                              const std::string& data);

// Empty when value_name of the product's key in view holds exactly type and
// data, otherwise what it holds.
std::string VerifyProductValue(RegistryView view, const wchar_t* value_name, DWORD type,
                               const std::string& data);

}  // namespace wine_test

#endif  // INSTALLSTATS_TESTS_DLL_UNDER_WINE_REGISTRY_FIXTURE_H
