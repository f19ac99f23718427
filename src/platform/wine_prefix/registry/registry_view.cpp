// Kept apart from the product's operations, so that only a program that
// opens keys in a named view links it.
#include "platform/wine_prefix/registry/registry_view.h"

#include "platform/wine_prefix/registry/registry_open.h"
#include "platform/wine_prefix/registry/registry_records.h"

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
  wine_prefix::KeyRecords records;
  bool at_section = false;
  switch (records.ReadHeader(&lines, &at_section)) {
    case wine_prefix::KeyRecords::Read::kDone:
      *win64 = records.Wow64();
      return kSuccess;
    case wine_prefix::KeyRecords::Read::kNotRegistry:
      return kSuccess;
    case wine_prefix::KeyRecords::Read::kFailed:
      return kFileNotFound;
    case wine_prefix::KeyRecords::Read::kNoMemory:
      break;
  }
  return kOutOfMemory;
}

}  // namespace installstats::platform
