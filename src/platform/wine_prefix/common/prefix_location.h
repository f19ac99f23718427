// Where the Wine prefix lies: $WINEPREFIX, or $HOME/.wine when that is unset
// or empty, as Wine itself finds it. Every part of the stand-in that needs
// the prefix asks here.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_PREFIX_LOCATION_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_PREFIX_LOCATION_H

#include "platform/wine_prefix/common/host_path.h"

namespace installstats::wine_prefix {

// kNotNamed: neither variable names a prefix, so there is none to read.
// kNoMemory: one does, but its path could not be held; no answer about the
// prefix.
enum class PrefixLocation { kFound, kNotNamed, kNoMemory };

// On kFound sets *prefix to the prefix's folder, without a trailing slash
// added; else *prefix is unchanged. When variable is not null, *variable is
// the name of the variable that names the prefix ("WINEPREFIX" or "HOME"),
// or null for kNotNamed.
[[nodiscard]] PrefixLocation LocatePrefix(HostPath* prefix, const char** variable = nullptr);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_PREFIX_LOCATION_H
