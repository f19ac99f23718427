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
  Status status = wine_prefix::OpenRegistryFile(&file);
  if (status != kSuccess) {
    return status;
  }
  wine_prefix::LineReader lines(&file);
  wine_prefix::HiveScan scan(wine_prefix::Hive::kMachine, false);
  bool at_section = false;
  switch (scan.ReadHeader(&lines, &at_section)) {
    case wine_prefix::HiveScan::Read::kDone:
      *win64 = scan.Win64();
      return kSuccess;
    case wine_prefix::HiveScan::Read::kNotRegistry:
      return kSuccess;
    case wine_prefix::HiveScan::Read::kFailed:
      return kFileNotFound;
    case wine_prefix::HiveScan::Read::kNoMemory:
      break;
  }
  return kOutOfMemory;
}

}  // namespace installstats::platform
