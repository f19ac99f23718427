// Where the Wine prefix lies: $WINEPREFIX, or $HOME/.wine when that is unset
// or empty, as Wine itself finds it.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_PREFIX_LOCATION_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_PREFIX_LOCATION_H

#include "platform/wine_prefix/common/host_path.h"

namespace installstats::wine_prefix {

// Sets *prefix to the prefix's folder, without a trailing slash added. False
// when neither variable names one, or on lack of memory.
[[nodiscard]] bool FindPrefix(HostPath* prefix);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_PREFIX_LOCATION_H
