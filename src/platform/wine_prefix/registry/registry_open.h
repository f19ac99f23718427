// The one way the stand-in opens a registry key, in either view; see
// registry_view.h.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_OPEN_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_OPEN_H

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_file.h"
#include "platform/wine_prefix/registry/registry_result.h"

namespace installstats::wine_prefix {

// view32: the keys as a 32-bit process sees them (registry_view.h).
platform::Status OpenKey(const char16_t* sub_key, bool view32, platform::RegistryKey* key);

// Opens the prefix's system.reg in file: kAbsent when no prefix is named or
// the file is not a regular file, kUnreadable when it is there but cannot be
// opened.
RegistryResult OpenRegistryFile(RegistryFile* file);

// The Windows code of a result, the one place the stand-in's registry turns
// its results into them.
platform::Status StatusOf(RegistryResult result);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_OPEN_H
