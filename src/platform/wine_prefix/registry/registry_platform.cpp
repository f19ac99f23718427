// The registry operations of the stand-in: HKEY_LOCAL_MACHINE as the prefix's
// system.reg holds it. Opening a key reads the file once and keeps a copy of
// the key's value lines; queries read that copy.
#include <cstddef>
#include <cstdint>

#include "memory/allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/registry/registry_file.h"
#include "platform/wine_prefix/registry/registry_key_text.h"
#include "platform/wine_prefix/registry/registry_stream.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::platform {
namespace {

constexpr Status kOutOfMemory = 14;       // ERROR_OUTOFMEMORY
constexpr Status kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr Status kBadPathname = 161;      // ERROR_BAD_PATHNAME

struct OpenKey {
  char* lines;
  std::size_t size;
};

}  // namespace

Status OpenMachineKey(const char16_t* sub_key, RegistryKey* key) {
  wine_prefix::HostPath file_path;
  if (!wine_prefix::FindPrefix(&file_path)) {
    return kFileNotFound;
  }
  if (!file_path.Append("/system.reg")) {
    return kOutOfMemory;
  }
  wine_prefix::RegistryStream file;
  if (!file.OpenFile(file_path.CStr())) {
    return kFileNotFound;
  }
  wine_prefix::RegistryKeyText values;
  switch (wine_prefix::FindMachineKey(&file, sub_key, &values)) {
    case wine_prefix::KeySearch::kFound:
      break;
    case wine_prefix::KeySearch::kAbsent:
      return kFileNotFound;
    case wine_prefix::KeySearch::kBadPath:
      return kBadPathname;
    case wine_prefix::KeySearch::kUnfollowable:
      return kInvalidParameter;
    case wine_prefix::KeySearch::kNoMemory:
      return kOutOfMemory;
  }
  auto* opened = static_cast<OpenKey*>(AllocateMemory(sizeof(OpenKey)));
  if (opened == nullptr) {
    return kOutOfMemory;
  }
  opened->size = values.Size();
  opened->lines = values.Release();
  *key = opened;
  return kSuccess;
}

Status QueryKeyValue(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) {
  const auto* opened = static_cast<const OpenKey*>(key);
  return wine_prefix::QueryRegistryValue(opened->lines, opened->size, value_name, type, data, size);
}

void CloseMachineKey(RegistryKey key) {
  auto* opened = static_cast<OpenKey*>(key);
  ReleaseMemory(opened->lines);
  ReleaseMemory(opened);
}

}  // namespace installstats::platform
