// A key that a lookup found: which hive's file holds it, its path there, and
// where its sections lie in that file.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_FOUND_KEY_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_FOUND_KEY_H

#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/registry/registry_key_path.h"

namespace installstats::wine_prefix {

// The hives a link can lead into, each a file of the prefix: the machine's
// (system.reg), the default user's (userdef.reg, \Registry\User\.Default)
// and the prefix's user's (user.reg, \Registry\User\S-1-5-21-0-0-0-1000).
enum class Hive { kMachine, kDefaultUser, kUser };
inline constexpr int kHives = 3;

// A section of a key as the pass read it: where its line lies, and the
// digest of its bytes up to the next section line.
struct SectionMark {
  std::uint64_t line;
  std::uint64_t digest;
};

// Its sections in file order; none for a key that has no section of its own.
struct FoundKey {
  Hive hive = Hive::kMachine;
  KeyPath path;
  GrowableBuffer<SectionMark> sections;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_FOUND_KEY_H
