// Section lines of a registry file, "[Software\\\\Vendor\\\\Key] 1700000000",
// compared with a key path without copying the name.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_SECTION_LINE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_SECTION_LINE_H

#include <cstddef>

#include "platform/wine_prefix/registry/registry_key_path.h"

namespace installstats::wine_prefix {

// Where a section's key lies against a path: how many of its first
// components it shares; whether it is the key of that many components, or
// else whether its component after the shared ones is Wow6432Node; and
// whether its line is well formed (closed).
struct SectionPlace {
  std::size_t common = 0;
  bool equal = false;
  bool wow64_next = false;
  bool closed = false;
};

// What earlier lines told already: the keys of the path's first
// deepest_existing components exist, and wow64_node[n] says whether the key
// of its first n components has a Wow6432Node subkey.
struct KnownKeys {
  std::size_t deepest_existing;
  const bool* wow64_node;

  // Whether a line that shares common components (and whose next one is
  // Wow6432Node, or not) tells nothing new.
  bool Knows(std::size_t common, bool wow64_next) const {
    return common <= deepest_existing && (!wow64_next || wow64_node[common]);
  }
};

// Places the section line whose name starts at at (just after '['); the
// name ends at its ']' before end or the line's end. A line that can tell
// nothing new beyond known is left unread, and placed as malformed.
SectionPlace PlaceSectionLine(const char* at, const char* end, const KeyPath& path,
                              const KnownKeys& known);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_SECTION_LINE_H
