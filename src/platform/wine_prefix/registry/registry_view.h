// Opening a key below HKEY_LOCAL_MACHINE in a named view of a Wine prefix's
// registry, and telling which kind of prefix it is, for tools that show what
// the product's lookup sees.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_VIEW_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_VIEW_H

#include "platform/platform.h"

namespace installstats::platform {

// k32: as a 32-bit process sees the keys (what OpenMachineKey opens): in a
// 64-bit prefix, Wow6432Node subkeys stand for their parents and the Classes
// key is shared. k64: the keys as they are, with no redirection. Links are
// followed in both.
enum class RegistryView { k32, k64 };

// As OpenMachineKey, in the given view; the key is queried and closed with
// QueryKeyValue and CloseMachineKey.
Status OpenMachineKeyInView(const char16_t* sub_key, RegistryView view, RegistryKey* key);

// Whether the prefix's system.reg is a 64-bit prefix's, read from its header
// by the rules the lookups use (a file that is no registry file is not):
// kSuccess and *win64, or the status OpenMachineKey would give for a file
// that cannot be read.
Status FindRegistryKind(bool* win64);

}  // namespace installstats::platform

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_VIEW_H
