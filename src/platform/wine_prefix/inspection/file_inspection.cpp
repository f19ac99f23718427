// Files as the stand-in's INI read finds them: the Windows path resolved in
// the prefix, and the sections of the INI file it names.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "platform/inspection.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/ini/ini_decoding.h"
#include "platform/wine_prefix/ini/ini_file_bytes.h"
#include "platform/wine_prefix/inspection/section_scan.h"
#include "platform/wine_prefix/paths/windows_path.h"

namespace installstats::platform::inspection {
namespace {

constexpr std::size_t kReadBytes = 4096;

// "X:\" (or "X:/"): a drive's root, which names no file for the INI read
// but is the drive's link in dosdevices.
bool IsDriveRoot(const char16_t* path) {
  const char16_t letter = path[0] | 0x20;
  return letter >= u'a' && letter <= u'z' && path[1] == u':' &&
         (path[2] == u'\\' || path[2] == u'/') && path[3] == u'\0';
}

bool Resolve(const char16_t* path, wine_prefix::HostPath* file) {
  wine_prefix::HostPath prefix;
  if (!wine_prefix::FindPrefix(&prefix)) {
    return false;
  }
  if (IsDriveRoot(path)) {
    const char letter[] = {static_cast<char>(path[0] | 0x20), ':', '\0'};
    return file->Append(prefix.CStr()) && file->Append("/dosdevices/") && file->Append(letter);
  }
  return wine_prefix::ResolveWindowsPath(prefix.CStr(), path, file);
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

void FindPathRules(PathRules* rules) {
  *rules = PathRules{};
  rules->reads_network_paths = false;
  rules->from_process_folder = false;
  constexpr char16_t kDriveRoot[] = u"C:\\";
  std::memcpy(rules->current_folder, kDriveRoot, sizeof kDriveRoot);
}

SectionPresence FindIniSection(const char16_t* path, const char16_t* section) {
  wine_prefix::HostPath file;
  if (!Resolve(path, &file)) {
    return SectionPresence::kUnreadable;
  }
  // The bytes the INI read takes, and no more.
  wine_prefix::IniFileBytes file_bytes;
  if (!file_bytes.Open(file.CStr())) {
    return SectionPresence::kUnreadable;
  }
  wine_prefix::IniDecoder decoder;
  wine_prefix::SectionScan scan(section);
  std::uint8_t bytes[kReadBytes];
  char16_t units[wine_prefix::IniDecoder::MaxUnits(kReadBytes)];
  std::size_t count = 0;
  while (!scan.Found() &&
         file_bytes.Read(bytes, kReadBytes, &count) == wine_prefix::IniFileBytes::Got::kBytes) {
    scan.Feed(units, decoder.Decode(bytes, count, units));
  }
  scan.Feed(units, decoder.Finish(units));
  scan.Finish();
  return scan.Found() ? SectionPresence::kPresent : SectionPresence::kAbsent;
}

}  // namespace installstats::platform::inspection
