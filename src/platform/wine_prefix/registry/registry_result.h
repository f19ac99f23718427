// What the stand-in's registry reading tells, in every one of its modules;
// the platform's operations turn it into a Windows code in one place
// (registry_platform.cpp).
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RESULT_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RESULT_H

namespace installstats::wine_prefix {

enum class RegistryResult {
  kFound,         // the key or the value (whose data fits); a file read through
  kAbsent,        // no such key or value; a file that is no registry file
  kMoreData,      // a value larger than the room given for it
  kBadPath,       // a path that starts with a separator
  kUnfollowable,  // a name over Wine's limit, or links that lead on and on
  kChanged,       // the key's sections no longer hold what the pass read
  kUnreadable,    // the file is there but could not be read
  kNoMemory,
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RESULT_H
