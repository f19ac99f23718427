#include "platform/wine_prefix/common/prefix_location.h"

#include <utility>

#include "platform/wine_prefix/common/system_calls.h"

namespace installstats::wine_prefix {
namespace {

bool Named(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

PrefixLocation LocatePrefix(HostPath* prefix, const char** variable) {
  // getenv is safe alongside other readers; nothing in the library sets variables.
  const char* named = kSystemCalls.getenv("WINEPREFIX");
  const char* home = Named(named) ? nullptr : kSystemCalls.getenv("HOME");
  if (variable != nullptr) {
    *variable = Named(named) ? "WINEPREFIX" : Named(home) ? "HOME" : nullptr;
  }
  HostPath found;
  if (Named(named)) {
    if (!found.Append(named)) {
      return PrefixLocation::kNoMemory;
    }
  } else if (Named(home)) {
    if (!found.Append(home) || !found.Append("/.wine")) {
      return PrefixLocation::kNoMemory;
    }
  } else {
    return PrefixLocation::kNotNamed;
  }
  *prefix = std::move(found);
  return PrefixLocation::kFound;
}

}  // namespace installstats::wine_prefix
