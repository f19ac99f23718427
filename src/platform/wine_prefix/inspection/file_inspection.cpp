// Files as the stand-in's INI read finds them: the Windows path resolved in
// the prefix, and the sections of the INI file it names.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/inspection.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/common/system_calls.h"
#include "platform/wine_prefix/ini/ini_file.h"
#include "platform/wine_prefix/paths/windows_path.h"

namespace installstats::platform::inspection {
namespace {

// "X:\" (or "X:/"): a drive's root, which names no file for the INI read
// but is the drive's link in dosdevices.
bool IsDriveRoot(const char16_t* path) {
  const char16_t letter = path[0] | 0x20;
  return letter >= u'a' && letter <= u'z' && path[1] == u':' &&
         (path[2] == u'\\' || path[2] == u'/') && path[3] == u'\0';
}

bool Resolve(const char16_t* path, wine_prefix::HostPath* file) {
  wine_prefix::HostPath prefix;
  if (wine_prefix::LocatePrefix(&prefix) != wine_prefix::PrefixLocation::kFound) {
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
  if (wine_prefix::kSystemCalls.stat(file.CStr(), &status) != 0) {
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

SectionPresence FindIniSection(const char16_t* path, const char16_t* section, char* error_words) {
  error_words[0] = '\0';
  wine_prefix::HostPath file;
  if (!Resolve(path, &file)) {
    return SectionPresence::kUnreadable;
  }
  // The bytes the INI read takes, read as it reads them.
  wine_prefix::IniFileReader reader(section);
  int error = 0;
  if (!wine_prefix::ReadIniFile(file.CStr(), &reader, &error)) {
    if (error != 0) {
      std::snprintf(error_words, kErrorWordsRoom, "%s", std::strerror(error));
    }
    return SectionPresence::kUnreadable;
  }
  reader.Finish(nullptr);
  return reader.SectionFound() ? SectionPresence::kPresent : SectionPresence::kAbsent;
}

}  // namespace installstats::platform::inspection
