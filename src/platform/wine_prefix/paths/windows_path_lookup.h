// The file half of resolving a Windows path: finding, folder by folder, the
// entries that the names of a full path stand for.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_LOOKUP_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_LOOKUP_H

#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/paths/windows_path_text.h"

namespace installstats::wine_prefix {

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
