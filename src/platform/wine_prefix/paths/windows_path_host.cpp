#include "platform/wine_prefix/paths/windows_path_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/paths/windows_path_names.h"

namespace installstats::wine_prefix {
namespace {

constexpr int kDrives = 26;

struct DriveRoots {
  bool present[kDrives];
  struct stat status[kDrives];
};

// The folders that the prefix's drives lead to, by identity.
bool FindDriveRoots(const char* prefix_dir, DriveRoots* roots) {
  HostPath link;
  if (!link.Append(prefix_dir) || !link.Append("/dosdevices/")) {
    return false;
  }
  std::size_t base = link.Length();
  for (int drive = 0; drive < kDrives; ++drive) {
    char name[] = {static_cast<char>('a' + drive), ':', '\0'};
    link.Truncate(base);
    if (!link.Append(name)) {
      return false;
    }
    roots->present[drive] =
        stat(link.CStr(), &roots->status[drive]) == 0 && S_ISDIR(roots->status[drive].st_mode);
  }
  return true;
}

// The drive whose root is the folder at host_path, or -1.
int DriveOfFolder(const DriveRoots& roots, const char* host_path) {
  struct stat status;
  if (stat(host_path, &status) != 0 || !S_ISDIR(status.st_mode)) {
    return -1;
  }
  for (int drive = 0; drive < kDrives; ++drive) {
    if (roots.present[drive] && roots.status[drive].st_dev == status.st_dev &&
        roots.status[drive].st_ino == status.st_ino) {
      return drive;
    }
  }
  return -1;
}

bool IsDotName(const char16_t* name, std::size_t count) {
  std::u16string_view text(name, count);
  return text == u"." || text == u"..";
}

}  // namespace

bool TakenAsHostPath(const char16_t* path, std::size_t count, bool* host) {
  std::u16string_view text(path, count);
  std::size_t last = text.rfind(u'\\');
  if (last == std::u16string_view::npos) {
    *host = true;
    return true;
  }
  *host = false;
  std::size_t first = text.find(u'\\');
  for (std::size_t start = first + 1; start <= last;) {
    std::size_t end = text.find(u'\\', start);
    if (end == start || IsDotName(path + start, end - start)) {
      return true;
    }
    start = end + 1;
  }
  // The folder part as a host path, separators as they are written.
  HostPath folder;
  for (std::size_t start = 0; start < last;) {
    std::size_t end = std::min(text.find_first_of(u"/\\", start), last);
    if (end != start) {
      char name[kHostNameMax + 1];
      if (!EncodeHostName(path + start, end - start, name)) {
        return true;  // no host entry has such a name
      }
      if (!folder.Append(name)) {
        return false;
      }
    }
    if (end < last && !folder.Append("/")) {
      return false;
    }
    start = end + 1;
  }
  struct stat status;
  *host = stat(folder.CStr(), &status) == 0;
  return true;
}

std::size_t MapHostPath(const char* prefix_dir, char16_t* full, std::size_t length) {
  DriveRoots roots;
  if (!FindDriveRoots(prefix_dir, &roots)) {
    return length;
  }
  constexpr std::size_t kRoot = 3;  // "C:\"
  int best_drive = DriveOfFolder(roots, "/");
  std::size_t best_end = kRoot;
  HostPath folder;
  std::size_t start = kRoot;
  // Every folder above the last name, from the host's root down.
  for (std::size_t index = kRoot; index < length; ++index) {
    if (full[index] != u'\\') {
      continue;
    }
    char name[kHostNameMax + 1];
    if (!EncodeHostName(full + start, index - start, name) || !folder.Append("/") ||
        !folder.Append(name)) {
      break;
    }
    int drive = DriveOfFolder(roots, folder.CStr());
    if (drive >= 0) {
      best_drive = drive;
      best_end = index + 1;
    }
    start = index + 1;
  }
  if (best_drive < 0) {
    return length;
  }
  full[0] = static_cast<char16_t>(u'A' + best_drive);
  std::size_t rest = length - best_end;
  std::char_traits<char16_t>::move(full + kRoot, full + best_end, rest);
  return kRoot + rest;
}

}  // namespace installstats::wine_prefix
