#include "platform/wine_prefix/paths/windows_path_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/wine_prefix/paths/windows_path_names.h"

namespace installstats::wine_prefix {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

bool EntryExists(int folder, const char* name) {
  struct stat status;
  return fstatat(folder, name, &status, 0) == 0;
}

// Writes into chosen (kHostNameMax + 1 bytes) the entry of folder that the
// name of count units stands for; false when there is none.
bool FindEntry(int folder, const char16_t* name, std::size_t count, bool exact_only, char* chosen) {
  if (EncodeHostName(name, count, chosen) && EntryExists(folder, chosen)) {
    return true;
  }
  if (exact_only) {
    return false;
  }
  // A stream of its own, so that the walk keeps its descriptor.
  int scan = openat(folder, ".", kFolderFlags);
  if (scan < 0) {
    return false;
  }
  DIR* listing = fdopendir(scan);
  if (listing == nullptr) {
    close(scan);
    return false;
  }
  bool found = false;
  while (struct dirent* entry = readdir(listing)) {
    const char* entry_name = entry->d_name;
    if (std::strcmp(entry_name, ".") == 0 || std::strcmp(entry_name, "..") == 0) {
      continue;
    }
    if (HostNameMatches(entry_name, name, count)) {
      std::size_t size = std::strlen(entry_name);
      if (size <= kHostNameMax) {
        std::memcpy(chosen, entry_name, size + 1);
        found = true;
      }
      break;
    }
  }
  closedir(listing);
  return found;
}

}  // namespace

bool LookUpPathTarget(const char* prefix_dir, const PathTarget& target, HostPath* file) {
  HostPath path;
  bool exact_only = target.root == PathTarget::Root::kHost;
  if (!exact_only) {
    char drive_link[] = "/dosdevices/?:";
    drive_link[12] = target.drive;
    if (!path.Append(prefix_dir) || !path.Append(drive_link)) {
      return false;
    }
  }
  int folder = open(exact_only ? "/" : path.CStr(), kFolderFlags);
  if (folder < 0) {
    return false;
  }
  bool found = false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end =
        std::min(std::u16string_view(target.names, target.count).find(u'\\', start), target.count);
    char chosen[kHostNameMax + 1];
    if (!FindEntry(folder, target.names + start, end - start, exact_only, chosen) ||
        !path.Append("/") || !path.Append(chosen)) {
      break;
    }
    if (end == target.count) {
      found = EntryExists(folder, chosen);
      break;
    }
    int next = openat(folder, chosen, kFolderFlags);
    if (next < 0) {
      break;
    }
    close(folder);
    folder = next;
    start = end + 1;
  }
  close(folder);
  if (found) {
    *file = std::move(path);
  }
  return found;
}

}  // namespace installstats::wine_prefix
