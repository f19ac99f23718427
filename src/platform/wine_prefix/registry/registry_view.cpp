// Kept apart from the product's operations, so that only a program that
// opens keys in a named view links it.
#include "platform/wine_prefix/registry/registry_view.h"

#include "platform/wine_prefix/registry/registry_open.h"

namespace installstats::platform {

Status OpenMachineKeyInView(const char16_t* sub_key, RegistryView view, RegistryKey* key) {
  return wine_prefix::OpenKey(sub_key, view == RegistryView::k32, key);
}

}  // namespace installstats::platform
