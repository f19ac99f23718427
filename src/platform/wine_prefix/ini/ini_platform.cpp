// ReadProfileString of the stand-in: the INI file as it lies in the Wine
// prefix, read as Wine's GetPrivateProfileStringW reads it.
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/ini/ini_file.h"
#include "platform/wine_prefix/paths/windows_path.h"

namespace installstats::platform {

using wine_prefix::CopyIniDefault;
using wine_prefix::HostPath;
using wine_prefix::IniFileReader;

std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_text, char16_t* buffer,
                                std::uint32_t buffer_units, const char16_t* path) {
  if (buffer_units == 0) {
    return 0;
  }
  // Listing the sections or keys (a null section or key) is not provided.
  if (section == nullptr || key == nullptr || path == nullptr) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  HostPath prefix;
  HostPath file;
  if (wine_prefix::LocatePrefix(&prefix) != wine_prefix::PrefixLocation::kFound ||
      !wine_prefix::ResolveWindowsPath(prefix.CStr(), path, &file)) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  GrowableBuffer<char16_t> scratch;
  if (!scratch.Reserve(buffer_units)) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  // A file that is missing, no regular file or unreadable gives the default.
  IniFileReader reader(section, key, buffer, buffer_units, scratch.Data());
  if (!wine_prefix::ReadIniFile(file.CStr(), &reader)) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  return reader.Finish(default_text);
}

}  // namespace installstats::platform
