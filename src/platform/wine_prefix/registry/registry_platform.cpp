// The registry operations of the stand-in: HKEY_LOCAL_MACHINE as the prefix's
// system.reg holds it. Opening a key reads the file once, from start to end;
// the open key keeps the file and where the key's sections lie, and a query
// reads those sections again. A query that finds them changed looks the key
// up again, so that a result is one that some state of the file gives (the
// README tells the one rare case of a writer in place that it cannot tell).
#include <new>
#include <string>

#include "memory/allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/registry/registry_key_value.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_lookup.h"
#include "platform/wine_prefix/registry/registry_open.h"

namespace installstats::wine_prefix {
namespace {

constexpr platform::Status kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr platform::Status kBadPathname = 161;      // ERROR_BAD_PATHNAME

struct HiveFile {
  RegistryFile file;
  LineReader lines{&file};
  bool open = false;
};

// system.reg, and the users' files once a link leads into them; the key
// found lies in one of them.
struct OpenedKey final : UserHives {
  HiveFile hives[kHives];
  FoundKey key;
  GrowableBuffer<char16_t> sub_key;  // as asked for, NUL-terminated
  bool wow64_redirect = false;

  LineReader* Open(Hive hive) override {
    HiveFile& wanted = hives[static_cast<int>(hive)];
    if (!wanted.open) {
      HostPath path;
      wanted.open = LocatePrefix(&path) == PrefixLocation::kFound &&
                    path.Append(hive == Hive::kDefaultUser ? "/userdef.reg" : "/user.reg") &&
                    wanted.file.Open(path.CStr()) == RegularFile::Opened::kOpened;
    }
    return wanted.open ? &wanted.lines : nullptr;
  }
  LineReader* KeyLines() { return &hives[static_cast<int>(key.hive)].lines; }
};

platform::Status Find(OpenedKey* opened) {
  switch (FindMachineKey(&opened->hives[0].lines, opened->sub_key.Data(), opened->wow64_redirect,
                         &opened->key, opened)) {
    case KeySearch::kFound:
      return platform::kSuccess;
    case KeySearch::kAbsent:
      return platform::kFileNotFound;
    case KeySearch::kBadPath:
      return kBadPathname;
    case KeySearch::kUnfollowable:
      return kInvalidParameter;
    case KeySearch::kNoMemory:
      break;
  }
  return platform::kOutOfMemory;
}

}  // namespace

platform::Status OpenRegistryFile(RegistryFile* file) {
  HostPath file_path;
  const PrefixLocation location = LocatePrefix(&file_path);
  if (location != PrefixLocation::kFound) {
    return location == PrefixLocation::kNoMemory ? platform::kOutOfMemory : platform::kFileNotFound;
  }
  if (!file_path.Append("/system.reg")) {
    return platform::kOutOfMemory;
  }
  return file->Open(file_path.CStr()) == RegularFile::Opened::kOpened ? platform::kSuccess
                                                                      : platform::kFileNotFound;
}

platform::Status OpenKey(const char16_t* sub_key, bool wow64_redirect, platform::RegistryKey* key) {
  void* block = AllocateMemory(sizeof(OpenedKey));
  if (block == nullptr) {
    return platform::kOutOfMemory;
  }
  auto* opened = new (block) OpenedKey();
  opened->wow64_redirect = wow64_redirect;
  platform::Status status =
      opened->sub_key.Append(sub_key, std::char_traits<char16_t>::length(sub_key) + 1)
          ? OpenRegistryFile(&opened->hives[0].file)
          : platform::kOutOfMemory;
  if (status == platform::kSuccess) {
    status = Find(opened);
  }
  if (status != platform::kSuccess) {
    opened->~OpenedKey();
    ReleaseMemory(block);
    return status;
  }
  *key = opened;
  return platform::kSuccess;
}

}  // namespace installstats::wine_prefix

namespace installstats::platform {

Status OpenMachineKey(const char16_t* sub_key, RegistryKey* key) {
  return wine_prefix::OpenKey(sub_key, true, key);
}

Status QueryKeyValue(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) {
  auto* opened = static_cast<wine_prefix::OpenedKey*>(key);
  for (int attempt = 0; attempt < wine_prefix::kReadsOfAChangingFile; ++attempt) {
    Status status =
        wine_prefix::ReadKeyValue(opened->KeyLines(), opened->key, value_name, type, data, size);
    if (status != wine_prefix::kKeyChanged) {
      return status;
    }
    // The file changed since the key was found: the key as the file holds
    // it now, which may be no key at all.
    status = wine_prefix::Find(opened);
    if (status != kSuccess) {
      return IsLackOfMemory(status) ? status : kFileNotFound;
    }
  }
  return kFileNotFound;
}

void CloseMachineKey(RegistryKey key) {
  auto* opened = static_cast<wine_prefix::OpenedKey*>(key);
  opened->~OpenedKey();
  ReleaseMemory(opened);
}

}  // namespace installstats::platform
