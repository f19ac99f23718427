// The file half of resolving a Windows path: finding, folder by folder, the
// host entries that the names of a full path stand for, with file names
// between UTF-16 and the host's UTF-8 as Wine converts them.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_LOOKUP_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_LOOKUP_H

#include <cstddef>

#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/paths/windows_path_text.h"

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

// Sets *file to the host path of the existing entry that target names. A
// drive's root is the prefix's dosdevices/<letter>: link. Each name is the
// entry of exactly that name when there is one (a link is followed, and one
// that leads nowhere counts as absent), else the first entry in the folder's
// own order whose name matches regardless of letter case, whatever it is;
// under the host's root (\\?\unix) only the exact name counts. False when an
// entry is missing, a folder is not one, or on lack of memory.
[[nodiscard]] bool LookUpPathTarget(const char* prefix_dir, const PathTarget& target,
                                    HostPath* file);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_LOOKUP_H
