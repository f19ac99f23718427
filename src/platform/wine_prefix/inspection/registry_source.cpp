// Where the stand-in reads HKEY_LOCAL_MACHINE from, and whether a key lies in
// the 64-bit view of a 64-bit prefix.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/inspection.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/registry/registry_view.h"

namespace installstats::platform::inspection {
namespace {

void CopyCut(const char* text, char* out) {
  std::size_t length = std::strlen(text);
  if (length >= kHostPathRoom) {
    length = kHostPathRoom - 1;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

void FindRegistrySource(RegistrySource* source) {
  *source = RegistrySource{};
  source->is_file = true;
  const char* named = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  if (named != nullptr && named[0] != '\0') {
    source->named_by = "WINEPREFIX";
  } else if (home != nullptr && home[0] != '\0') {
    source->named_by = "HOME";
  } else {
    return;
  }
  wine_prefix::HostPath prefix;
  if (!wine_prefix::FindPrefix(&prefix)) {
    source->named_by = nullptr;
    return;
  }
  CopyCut(prefix.CStr(), source->prefix);
  struct stat status;
  source->prefix_exists = stat(prefix.CStr(), &status) == 0 && S_ISDIR(status.st_mode);
  if (!prefix.Append("/system.reg")) {
    return;
  }
  CopyCut(prefix.CStr(), source->file);
  source->file_readable = FindRegistryKind(&source->win64) == kSuccess;
}

KeyInView FindMachineKeyIn64BitView(const char16_t* sub_key) {
  RegistrySource source;
  FindRegistrySource(&source);
  if (!source.file_readable) {
    return KeyInView::kUnknown;
  }
  if (!source.win64) {
    return KeyInView::kNoSuchView;
  }
  RegistryKey key = nullptr;
  Status status = OpenMachineKeyInView(sub_key, RegistryView::k64, &key);
  if (status == kSuccess) {
    CloseMachineKey(key);
    return KeyInView::kPresent;
  }
  return status == kFileNotFound ? KeyInView::kAbsent : KeyInView::kUnknown;
}

}  // namespace installstats::platform::inspection
