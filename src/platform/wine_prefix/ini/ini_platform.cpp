// ReadProfileString of the stand-in: the INI file as it lies in the Wine
// prefix, read as Wine's GetPrivateProfileStringW reads it.
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/ini/ini_file.h"
#include "platform/wine_prefix/ini/ini_file_bytes.h"
#include "platform/wine_prefix/paths/windows_path.h"

namespace installstats::platform {
namespace {

using wine_prefix::CopyIniDefault;
using wine_prefix::HostPath;
using wine_prefix::IniFileReader;

// Bytes read at a time; the file is streamed, never held whole. Reads much
// smaller than this make the system calls cost more than the reading.
constexpr std::size_t kReadBytes = 65536;

}  // namespace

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
  if (!wine_prefix::FindPrefix(&prefix) ||
      !wine_prefix::ResolveWindowsPath(prefix.CStr(), path, &file)) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  wine_prefix::IniFileBytes file_bytes;
  if (!file_bytes.Open(file.CStr())) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  GrowableBuffer<char16_t> scratch;
  GrowableBuffer<std::uint8_t> bytes;
  if (!scratch.Reserve(buffer_units) || !bytes.Reserve(kReadBytes)) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  // The file is streamed through the reader until it has the result; a
  // failed read gives the default.
  IniFileReader reader(section, key, buffer, buffer_units, scratch.Data());
  for (;;) {
    std::size_t count = 0;
    wine_prefix::IniFileBytes::Got got = file_bytes.Read(bytes.Data(), kReadBytes, &count);
    if (got == wine_prefix::IniFileBytes::Got::kFailed) {
      return CopyIniDefault(default_text, buffer, buffer_units);
    }
    if (got == wine_prefix::IniFileBytes::Got::kEnd || !reader.Feed(bytes.Data(), count)) {
      return reader.Finish(default_text);
    }
  }
}

}  // namespace installstats::platform
