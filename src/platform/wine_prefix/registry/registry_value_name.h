// Whether a line of a key's body gives a value of a given name: the name in
// quotes ("Name", escapes decoded, matched as Wine matches names), or '@' for
// the default value, then '=' after any blanks.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_VALUE_NAME_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_VALUE_NAME_H

#include "platform/wine_prefix/registry/registry_lines.h"

namespace installstats::wine_prefix {

// Sets *named for the current line of lines, reading it whole only when its
// known bytes cannot tell.
LineReader::Got IsValueLine(LineReader* lines, const char16_t* name, bool* named);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_VALUE_NAME_H
