// ReadProfileString of the stand-in: the INI file as it lies in the Wine
// prefix, read as Wine's GetPrivateProfileStringW reads it.
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "memory/allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/common/regular_file.h"
#include "platform/wine_prefix/ini/ini_file.h"
#include "platform/wine_prefix/paths/windows_path.h"

namespace installstats::platform {
namespace {

using wine_prefix::CopyIniDefault;
using wine_prefix::HostPath;
using wine_prefix::IniFileReader;

// Bytes read at a time; the file is streamed, never held whole.
constexpr std::size_t kReadBytes = 4096;

// Streams the file through the reader; false on a read error.
bool FeedFile(int fd, IniFileReader* reader) {
  std::uint8_t bytes[kReadBytes];
  for (;;) {
    ssize_t got = read(fd, bytes, sizeof bytes);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (got == 0 || !reader->Feed(bytes, static_cast<std::size_t>(got))) {
      return true;
    }
  }
}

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
  int fd = wine_prefix::OpenRegularFile(file.CStr(), nullptr);
  if (fd < 0) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  auto* scratch = static_cast<char16_t*>(AllocateMemory(buffer_units * sizeof(char16_t)));
  if (scratch == nullptr) {
    close(fd);
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  IniFileReader reader(section, key, buffer, buffer_units, scratch);
  bool read_whole = FeedFile(fd, &reader);
  close(fd);
  std::uint32_t count =
      read_whole ? reader.Finish(default_text) : CopyIniDefault(default_text, buffer, buffer_units);
  ReleaseMemory(scratch);
  return count;
}

}  // namespace installstats::platform
