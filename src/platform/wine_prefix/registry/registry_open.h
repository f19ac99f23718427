// The one way the stand-in opens a registry key, in either view; see
// registry_view.h.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_OPEN_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_OPEN_H

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_lines.h"

namespace installstats::wine_prefix {

platform::Status OpenKey(const char16_t* sub_key, bool wow64_redirect, platform::RegistryKey* key);

// Opens the prefix's system.reg in file: kFileNotFound when no prefix is
// named or the file is not a readable regular file, kOutOfMemory for lack of
// memory.
platform::Status OpenRegistryFile(RegistryFile* file);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_OPEN_H
