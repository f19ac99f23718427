// Windows paths resolved to files of the host, as Wine resolves them for a
// process whose current directory is C:\ in the given prefix.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_WINDOWS_PATH_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_WINDOWS_PATH_H

#include "platform/wine_prefix/host_path.h"

namespace installstats::wine_prefix {

// Sets *file to the host path of the existing file that windows_path (NUL-
// terminated UTF-16) names in the prefix at prefix_dir. False when it names
// no file that exists, when the path is malformed, or on lack of memory.
// Whether the file is a regular one is left to the caller.
[[nodiscard]] bool ResolveWindowsPath(const char* prefix_dir, const char16_t* windows_path,
                                      HostPath* file);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_WINDOWS_PATH_H
