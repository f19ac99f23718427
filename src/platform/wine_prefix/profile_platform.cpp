// ReadProfileString of the stand-in: the INI file as it lies in the Wine
// prefix, read as Wine's GetPrivateProfileStringW reads it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "memory/allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/host_path.h"
#include "platform/wine_prefix/prefix_location.h"
#include "platform/wine_prefix/profile_file.h"
#include "platform/wine_prefix/windows_path.h"

namespace installstats::platform {
namespace {

using wine_prefix::CopyProfileDefault;
using wine_prefix::HostPath;
using wine_prefix::ProfileFileReader;

// Bytes read at a time; the file is streamed, never held whole.
constexpr std::size_t kReadBytes = 4096;

// Opens the file only if it is a regular one: a FIFO opens without waiting
// and is then refused, as are folders and devices. -1 when not.
int OpenRegularFile(const char* host_path) {
  int fd = open(host_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Streams the file through the reader; false on a read error.
bool FeedFile(int fd, ProfileFileReader* reader) {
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
    return CopyProfileDefault(default_text, buffer, buffer_units);
  }
  HostPath prefix;
  HostPath file;
  if (!wine_prefix::FindPrefix(&prefix) ||
      !wine_prefix::ResolveWindowsPath(prefix.CStr(), path, &file)) {
    return CopyProfileDefault(default_text, buffer, buffer_units);
  }
  int fd = OpenRegularFile(file.CStr());
  if (fd < 0) {
    return CopyProfileDefault(default_text, buffer, buffer_units);
  }
  auto* scratch = static_cast<char16_t*>(AllocateMemory(buffer_units * sizeof(char16_t)));
  if (scratch == nullptr) {
    close(fd);
    return CopyProfileDefault(default_text, buffer, buffer_units);
  }
  ProfileFileReader reader(section, key, buffer, buffer_units, scratch);
  bool read_whole = FeedFile(fd, &reader);
  close(fd);
  std::uint32_t count = read_whole ? reader.Finish(default_text)
                                   : CopyProfileDefault(default_text, buffer, buffer_units);
  ReleaseMemory(scratch);
  return count;
}

}  // namespace installstats::platform
