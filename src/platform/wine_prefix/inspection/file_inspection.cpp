// Files as the stand-in's INI read finds them: the Windows path resolved in
// the prefix, and the sections of the INI file it names.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/inspection.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/common/regular_file.h"
#include "platform/wine_prefix/ini/ini_decoding.h"
#include "platform/wine_prefix/inspection/section_scan.h"
#include "platform/wine_prefix/paths/windows_path.h"

namespace installstats::platform::inspection {
namespace {

constexpr std::size_t kReadBytes = 4096;

bool Resolve(const char16_t* path, wine_prefix::HostPath* file) {
  wine_prefix::HostPath prefix;
  return wine_prefix::FindPrefix(&prefix) &&
         wine_prefix::ResolveWindowsPath(prefix.CStr(), path, file);
}

}  // namespace

PathKind LookUpPath(const char16_t* path, char* host_path) {
  host_path[0] = '\0';
  wine_prefix::HostPath file;
  if (!Resolve(path, &file)) {
    return PathKind::kAbsent;
  }
  std::size_t length = file.Length() < kHostPathRoom ? file.Length() : kHostPathRoom - 1;
  std::memcpy(host_path, file.CStr(), length);
  host_path[length] = '\0';
  struct stat status;
  if (stat(file.CStr(), &status) != 0) {
    return PathKind::kAbsent;
  }
  if (S_ISREG(status.st_mode)) {
    return PathKind::kFile;
  }
  return S_ISDIR(status.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

SectionPresence FindIniSection(const char16_t* path, const char16_t* section) {
  wine_prefix::HostPath file;
  if (!Resolve(path, &file)) {
    return SectionPresence::kUnreadable;
  }
  // As the INI read: no further than the size the file had when opened.
  std::uint64_t remaining = 0;
  int fd = wine_prefix::OpenRegularFile(file.CStr(), &remaining);
  if (fd < 0) {
    return SectionPresence::kUnreadable;
  }
  wine_prefix::IniDecoder decoder;
  wine_prefix::SectionScan scan(section);
  std::uint8_t bytes[kReadBytes];
  char16_t units[wine_prefix::IniDecoder::MaxUnits(kReadBytes)];
  while (remaining != 0 && !scan.Found()) {
    std::size_t want = remaining < kReadBytes ? static_cast<std::size_t>(remaining) : kReadBytes;
    ssize_t got = read(fd, bytes, want);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    remaining -= static_cast<std::uint64_t>(got);
    scan.Feed(units, decoder.Decode(bytes, static_cast<std::size_t>(got), units));
  }
  close(fd);
  scan.Feed(units, decoder.Finish(units));
  scan.Finish();
  return scan.Found() ? SectionPresence::kPresent : SectionPresence::kAbsent;
}

}  // namespace installstats::platform::inspection
