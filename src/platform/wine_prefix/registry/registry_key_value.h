// Reading a value of a key found by FindMachineKey, from the file itself:
// the key's sections are read again at their offsets, line by line, and
// only the lines of the value asked for are kept.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_KEY_VALUE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_KEY_VALUE_H

#include <cstdint>

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_lookup.h"

namespace installstats::wine_prefix {

// As QueryRegistryValue (registry_value.h) over the value lines of all the
// key's sections in file order; a value named twice is read from its later
// line. kOutOfMemory when memory runs out.
platform::Status ReadKeyValue(LineReader* file, const FoundKey& key, const char16_t* value_name,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_KEY_VALUE_H
