// The registry operations of the stand-in: HKEY_LOCAL_MACHINE as the prefix's
// system.reg holds it. Opening a key reads the file in one pass, from start
// to end (again only where a link leads where no pass looked); the open key
// keeps the file and where the key's sections lie, and a query reads those
// sections again. A query that finds them changed looks the key up again, so
// that a result is one that some state of the file gives (the README tells
// the one rare case of a writer in place that it cannot tell).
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

struct HiveFile {
  RegistryFile file;
  LineReader lines{&file};
};

// Opens the file name ("/system.reg") of the prefix in file; *prefix is
// left as it was.
RegistryResult OpenHiveFile(HostPath* prefix, const char* name, RegistryFile* file) {
  const std::size_t length = prefix->Length();
  if (!prefix->Append(name)) {
    return RegistryResult::kNoMemory;
  }
  RegularFile::Opened opened = file->Open(prefix->CStr());
  prefix->Truncate(length);
  switch (opened) {
    case RegularFile::Opened::kOpened:
      return RegistryResult::kFound;
    case RegularFile::Opened::kAbsent:
      return RegistryResult::kAbsent;
    case RegularFile::Opened::kFailed:
      break;
  }
  return RegistryResult::kUnreadable;
}

// Locates the prefix into *prefix and opens its system.reg in file.
RegistryResult OpenMachineHive(HostPath* prefix, RegistryFile* file) {
  switch (LocatePrefix(prefix)) {
    case PrefixLocation::kFound:
      return OpenHiveFile(prefix, "/system.reg", file);
    case PrefixLocation::kNotNamed:
      return RegistryResult::kAbsent;
    case PrefixLocation::kNoMemory:
      break;
  }
  return RegistryResult::kNoMemory;
}

// system.reg, and the users' files once a link leads into them, all in the
// prefix located when the key was opened; the key found lies in one of them.
struct OpenedKey final : UserHives {
  HostPath prefix;
  HiveFile hives[kHives];
  FoundKey key;
  GrowableBuffer<char16_t> sub_key;  // as asked for, NUL-terminated
  bool view32 = false;

  RegistryResult Open(Hive hive, LineReader** lines) override {
    HiveFile& wanted = hives[static_cast<int>(hive)];
    *lines = &wanted.lines;
    return wanted.file.IsOpen()
               ? RegistryResult::kFound
               : OpenHiveFile(&prefix, hive == Hive::kDefaultUser ? "/userdef.reg" : "/user.reg",
                              &wanted.file);
  }
  LineReader* KeyLines() { return &hives[static_cast<int>(key.hive)].lines; }
};

RegistryResult Find(OpenedKey* opened) {
  return FindMachineKey(&opened->hives[0].lines, opened->sub_key.Data(), opened->view32,
                        &opened->key, opened);
}

}  // namespace

platform::Status StatusOf(RegistryResult result) {
  switch (result) {
    case RegistryResult::kFound:
      return platform::kSuccess;
    case RegistryResult::kAbsent:
    case RegistryResult::kChanged:
      return platform::kFileNotFound;
    case RegistryResult::kMoreData:
      return platform::kMoreData;
    case RegistryResult::kBadPath:
      return 161;  // ERROR_BAD_PATHNAME
    case RegistryResult::kUnfollowable:
      return 87;  // ERROR_INVALID_PARAMETER
    case RegistryResult::kUnreadable:
      return platform::kRegistryIoFailed;
    case RegistryResult::kNoMemory:
      break;
  }
  return platform::kOutOfMemory;
}

RegistryResult OpenRegistryFile(RegistryFile* file) {
  HostPath prefix;
  return OpenMachineHive(&prefix, file);
}

platform::Status OpenKey(const char16_t* sub_key, bool view32, platform::RegistryKey* key) {
  void* block = AllocateMemory(sizeof(OpenedKey));
  if (block == nullptr) {
    return platform::kOutOfMemory;
  }
  auto* opened = new (block) OpenedKey();
  opened->view32 = view32;
  RegistryResult result =
      opened->sub_key.Append(sub_key, std::char_traits<char16_t>::length(sub_key) + 1)
          ? OpenMachineHive(&opened->prefix, &opened->hives[0].file)
          : RegistryResult::kNoMemory;
  if (result == RegistryResult::kFound) {
    result = Find(opened);
  }
  if (result != RegistryResult::kFound) {
    opened->~OpenedKey();
    ReleaseMemory(block);
    return StatusOf(result);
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
    wine_prefix::RegistryResult result =
        wine_prefix::ReadKeyValue(opened->KeyLines(), opened->key, value_name, type, data, size);
    if (result != wine_prefix::RegistryResult::kChanged) {
      return wine_prefix::StatusOf(result);
    }
    // The file changed since the key was found: the key as the file holds
    // it now, which may be no key at all.
    result = wine_prefix::Find(opened);
    if (result != wine_prefix::RegistryResult::kFound) {
      return wine_prefix::StatusOf(result);
    }
  }
  // A file that never holds still holds no value.
  return wine_prefix::StatusOf(wine_prefix::RegistryResult::kChanged);
}

void CloseMachineKey(RegistryKey key) {
  auto* opened = static_cast<wine_prefix::OpenedKey*>(key);
  opened->~OpenedKey();
  ReleaseMemory(opened);
}

}  // namespace installstats::platform
