// ReadProfileString of the stand-in: the INI file as it lies in the Wine
// prefix, read as Wine's GetPrivateProfileStringW reads it.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "memory/growable_buffer.h"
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

// Bytes read at a time; the file is streamed, never held whole. Reads much
// smaller than this make the system calls cost more than the reading.
constexpr std::size_t kReadBytes = 65536;

// How much of a file Wine reads: the size the file reported when it was
// opened, cut to its low 32 bits as Wine's reader takes it in 32- and 64-bit
// processes alike (a file of 4 GiB and 100 bytes gives 100 bytes). Nothing
// beyond it is read, so a file that grows, or a /proc file that reports 0
// and streams without end, cannot hold the call.
std::uint64_t BytesWineReads(std::uint64_t reported_size) {
  return reported_size & 0xFFFFFFFFu;
}

// Streams the first size bytes of the file through the reader, kReadBytes
// at a time through bytes; false on a read error. A file that ends sooner
// ends the read there.
bool FeedFile(int fd, std::uint64_t size, std::uint8_t* bytes, IniFileReader* reader) {
  while (size != 0) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBytes));
    ssize_t got = read(fd, bytes, wanted);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (got == 0 || !reader->Feed(bytes, static_cast<std::size_t>(got))) {
      return true;
    }
    size -= static_cast<std::uint64_t>(got);
  }
  return true;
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
  std::uint64_t size = 0;
  int fd = wine_prefix::OpenRegularFile(file.CStr(), &size);
  if (fd < 0) {
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  GrowableBuffer<char16_t> scratch;
  GrowableBuffer<std::uint8_t> bytes;
  if (!scratch.Reserve(buffer_units) || !bytes.Reserve(kReadBytes)) {
    close(fd);
    return CopyIniDefault(default_text, buffer, buffer_units);
  }
  IniFileReader reader(section, key, buffer, buffer_units, scratch.Data());
  bool read_whole = FeedFile(fd, BytesWineReads(size), bytes.Data(), &reader);
  close(fd);
  return read_whole ? reader.Finish(default_text)
                    : CopyIniDefault(default_text, buffer, buffer_units);
}

}  // namespace installstats::platform
