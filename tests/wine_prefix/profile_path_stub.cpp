// Stands in for the path resolver in the INI platform test until
// windows_path.cpp exists: "X:\a\b" is dosdevices/x:/a/b, letter case as
// given; true when something is there, even a dangling or looping link.
#include <sys/stat.h>

#include "platform/wine_prefix/windows_path.h"

namespace installstats::wine_prefix {

bool ResolveWindowsPath(const char* prefix_dir, const char16_t* windows_path, HostPath* file) {
  HostPath path;
  if (!path.Append(prefix_dir) || !path.Append("/dosdevices/")) {
    return false;
  }
  if (windows_path[0] == 0 || windows_path[1] != u':') {
    return false;
  }
  char drive[3] = {static_cast<char>(windows_path[0] | 0x20), ':', 0};
  if (!path.Append(drive)) {
    return false;
  }
  for (const char16_t* unit = windows_path + 2; *unit != 0; ++unit) {
    char byte = *unit == u'\\' ? '/' : static_cast<char>(*unit);
    if (*unit > 0x7F || !path.Append(&byte, 1)) {
      return false;
    }
  }
  struct stat status;
  if (lstat(path.CStr(), &status) != 0) {
    return false;
  }
  *file = static_cast<HostPath&&>(path);
  return true;
}

}  // namespace installstats::wine_prefix
