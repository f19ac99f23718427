#include "platform/wine_prefix/common/prefix_location.h"

#include <cstdlib>
#include <utility>

namespace installstats::wine_prefix {

bool FindPrefix(HostPath* prefix) {
  // getenv is safe alongside other readers; nothing in the library sets variables.
  const char* named = std::getenv("WINEPREFIX");
  if (named != nullptr && named[0] != '\0') {
    HostPath found;
    if (!found.Append(named)) {
      return false;
    }
    *prefix = std::move(found);
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    return false;
  }
  HostPath found;
  if (!found.Append(home) || !found.Append("/.wine")) {
    return false;
  }
  *prefix = std::move(found);
  return true;
}

}  // namespace installstats::wine_prefix
