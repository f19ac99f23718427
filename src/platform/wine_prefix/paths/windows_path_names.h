// File names between UTF-16 and the host's UTF-8, as Wine converts them.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_NAMES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_NAMES_H

#include <cstddef>

namespace installstats::wine_prefix {

// The longest name a host folder entry can have, in bytes.
inline constexpr std::size_t kHostNameMax = 255;

// Writes the UTF-8 form of count units into out (kHostNameMax + 1 bytes),
// NUL-terminated. False when the units hold an unpaired surrogate or the name
// is longer than a host name can be.
[[nodiscard]] bool EncodeHostName(const char16_t* units, std::size_t count, char* out);

// Whether the host entry name (NUL-terminated bytes) is the name of count
// units, letter case aside. The bytes are read as Wine reads them: UTF-8, each
// ill-formed sequence standing for one U+FFFD (a lead byte with its first
// continuation byte, when that one is out of the lead's range, count as one
// sequence).
bool HostNameMatches(const char* name, const char16_t* units, std::size_t count);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_NAMES_H
