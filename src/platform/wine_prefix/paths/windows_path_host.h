// Host paths in Windows clothing: Wine may take a path that starts with a
// single '/' as a path of the host, and names it through the drive whose root
// holds it.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_HOST_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_HOST_H

#include <cstddef>

namespace installstats::wine_prefix {

// Sets *host to whether Wine takes path ("/...", count units as written) as
// a path of the host at all; when it does not, the path is one from the root
// of the current drive. A path with no backslash always is. Otherwise the
// text before its last backslash, each backslash read as '/', must name
// something that exists on the host as written: exact letter case, with "."
// and ".." and links as the host resolves them. A part between backslashes
// that is empty, "." or ".." makes it no host path either. The file itself
// need not exist. False on lack of memory.
[[nodiscard]] bool TakenAsHostPath(const char16_t* path, std::size_t count, bool* host);

// full holds "C:\names", the full form of the host path "/names". Rewrites it
// in place to "X:\rest" when the deepest folder of that host path that is
// the root of a drive X of the prefix (dosdevices/<x>:, the same folder once
// links are followed) leaves rest below it; leaves it alone, as a path from
// the root of C:, when no drive's root holds it. Returns the new length.
std::size_t MapHostPath(const char* prefix_dir, char16_t* full, std::size_t length);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_HOST_H
