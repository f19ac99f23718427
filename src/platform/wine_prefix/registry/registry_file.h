// Keys in the text of a Wine registry file (system.reg), which holds
// HKEY_LOCAL_MACHINE:
//   WINE REGISTRY Version 2
//   #arch=win64
//   [Software\\Vendor\\Product] 1700000000
//   #time=1d9...
//   "Value"="text"
// Each key that has values, or no subkeys, has a section: a line naming the
// key in brackets, then its value lines up to the next section. A key with
// neither values nor a section of its own exists when a key below it does.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_FILE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_FILE_H

#include <cstddef>
#include <cstdint>

#include "platform/wine_prefix/registry/registry_key_text.h"
#include "platform/wine_prefix/registry/registry_stream.h"

namespace installstats::wine_prefix {

// kUnfollowable: a path that Wine refuses to follow beyond an existing key,
// for a name of more than 256 units or links that lead on and on.
enum class KeySearch { kFound, kAbsent, kBadPath, kUnfollowable, kNoMemory };

// Looks up sub_key (NUL-terminated UTF-16, below HKEY_LOCAL_MACHINE) as a
// 32-bit process sees it: in a file of a 64-bit prefix (#arch=win64), keys
// below Software are those below Software\Wow6432Node. Separators: runs of
// backslashes count as one, a trailing one is ignored, a leading one makes
// the path bad. On kFound, *values holds the value lines of the key's
// sections (none for a key that has no section of its own).
// quick_reject: see KeyFacts.
[[nodiscard]] KeySearch FindMachineKey(RegistryStream* file, const char16_t* sub_key,
                                       RegistryKeyText* values, bool quick_reject = true);

// The same over a file's bytes in memory, read chunk bytes at a time.
[[nodiscard]] KeySearch FindMachineKey(const char* text, std::size_t size, const char16_t* sub_key,
                                       RegistryKeyText* values,
                                       std::size_t chunk = RegistryStream::kWindow,
                                       bool quick_reject = true);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_FILE_H
