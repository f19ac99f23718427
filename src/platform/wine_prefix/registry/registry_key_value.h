// Reading a value of a key from the file itself: the key's sections are read
// again at the offsets the pass over the file recorded, line by line, and
// only the lines of the value asked for are kept. Each section's bytes must
// be those the pass read: a file changed since is told apart, never read as
// if it were the same.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_KEY_VALUE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_KEY_VALUE_H

#include <cstdint>

#include "platform/wine_prefix/registry/registry_found_key.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_result.h"

namespace installstats::wine_prefix {

// Whether the current line makes the next one part of a value
// (ValueLineGoesOn): only a line read whole, and holding a backslash, can.
bool LineGoesOn(LineReader* file, bool continuation);

// Whether the current line gives the value name, reading it whole only when
// its known bytes cannot tell; *data is where its data starts.
LineReader::Got MatchValueLine(LineReader* file, const char16_t* name, bool* named,
                               const char** data);

// As ReadValueData (registry_value.h) for the value of the key; kAbsent when
// it has none, kChanged when the key's sections no longer hold what the pass
// read (the key is then to be looked up again).
RegistryResult ReadKeyValue(LineReader* file, const FoundKey& key, const char16_t* value_name,
                            std::uint32_t* type, std::uint8_t* data, std::uint32_t* size);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_KEY_VALUE_H
