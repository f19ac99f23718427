// Looking a key up in a registry file, as Wine opens it: one pass over the
// file keeps what the path can reach (registry_scan.h), and the path is
// then walked component by component against what the pass kept, following
// links. A link that leads where no pass looked has the file read again,
// looking there too.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LOOKUP_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LOOKUP_H

#include "platform/wine_prefix/registry/registry_found_key.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_result.h"

namespace installstats::wine_prefix {

// Where a lookup reads the users' hives, when a link leads there.
class UserHives {
 public:
  // kFound and the hive's lines in *lines, kAbsent when the hive has no
  // file, or why its file cannot be opened.
  virtual RegistryResult Open(Hive hive, LineReader** lines) = 0;

 protected:
  ~UserHives() = default;
};

// How often a file that changes while it is read is read again.
inline constexpr int kReadsOfAChangingFile = 64;

// Looks up sub_key (NUL-terminated UTF-16, below HKEY_LOCAL_MACHINE). With
// view32, as a 32-bit process sees it in a 64-bit prefix's file
// (#arch=win64): a key that has a Wow6432Node subkey stands for that subkey,
// and Software\Classes is shared. Separators: runs of backslashes count as
// one, a trailing one is ignored, a leading one makes the path bad. A file
// that changed during the pass, or just before it, is read again until a
// pass reads a state it held; kUnreadable when it cannot be read. Links into
// the users' hives lead to keys there when users is not null.
[[nodiscard]] RegistryResult FindMachineKey(LineReader* file, const char16_t* sub_key, bool view32,
                                            FoundKey* found, UserHives* users = nullptr);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LOOKUP_H
