// Windows paths resolved to files of the host, as Wine resolves the path
// handed to GetPrivateProfileStringW in a process whose current directory is
// C:\ in the given prefix.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_H

#include "platform/wine_prefix/common/host_path.h"

namespace installstats::wine_prefix {

// Sets *file to the host path of the existing file that windows_path (NUL-
// terminated UTF-16) names in the prefix at prefix_dir. False when it names
// no file that exists, when the path is malformed, or on lack of memory.
// Whether the file is a regular one is left to the caller.
//
// The path is brought to its full form as text first (windows_path_text.h),
// a bare file name (no separator, no drive) being looked for in C:\windows;
// a full form of 260 units or more names no file. Its names are then looked
// up from the drive's dosdevices link, each regardless of letter case
// (windows_path_lookup.h). Nothing is written, and nothing but the prefix's
// folders and the file's own folders is read.
[[nodiscard]] bool ResolveWindowsPath(const char* prefix_dir, const char16_t* windows_path,
                                      HostPath* file);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_H
