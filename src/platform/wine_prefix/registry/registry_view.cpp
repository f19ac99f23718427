// Kept apart from the product's operations, so that only a program that
// opens keys in a named view links it.
#include "platform/wine_prefix/registry/registry_view.h"

#include "platform/wine_prefix/registry/registry_open.h"
#include "platform/wine_prefix/registry/registry_scan.h"

namespace installstats::platform {

Status OpenMachineKeyInView(const char16_t* sub_key, RegistryView view, RegistryKey* key) {
  return wine_prefix::OpenKey(sub_key, view == RegistryView::k32, key);
}

Status FindRegistryKind(bool* win64) {
  *win64 = false;
  wine_prefix::RegistryFile file;
  wine_prefix::RegistryResult result = wine_prefix::OpenRegistryFile(&file);
  if (result == wine_prefix::RegistryResult::kFound) {
    wine_prefix::LineReader lines(&file);
    wine_prefix::HiveScan scan(wine_prefix::Hive::kMachine, false);
    bool at_section = false;
    result = scan.ReadHeader(&lines, &at_section);
    *win64 = result == wine_prefix::RegistryResult::kFound && scan.Win64();
  }
  // A file that is no registry file is no 64-bit prefix's.
  return result == wine_prefix::RegistryResult::kAbsent && file.IsOpen()
             ? kSuccess
             : wine_prefix::StatusOf(result);
}

}  // namespace installstats::platform
