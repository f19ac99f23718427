#include "platform/wine_prefix/paths/windows_path.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/common/system_calls.h"
#include "platform/wine_prefix/paths/windows_path_lookup.h"
#include "platform/wine_prefix/paths/windows_path_text.h"

namespace installstats::wine_prefix {
namespace {

// A host path ("/...") of this many units or more stays a path from the root
// of C: instead of moving to the drive that holds it.
constexpr std::size_t kHostPathLimit = 252;

// Where a bare file name is looked for, as the profile functions do.
constexpr char16_t kWindowsFolder[] = u"C:\\windows\\";
constexpr std::size_t kWindowsFolderLength = sizeof(kWindowsFolder) / sizeof(char16_t) - 1;

constexpr int kDrives = 26;

using Text = GrowableBuffer<char16_t>;

bool IsBareName(const char16_t* path, std::size_t count) {
  if (count >= 2 && path[1] == u':') {
    return false;
  }
  return std::u16string_view(path, count).find_first_of(u"\\/") == std::u16string_view::npos;
}

// Replaces *text with its full form (FullPathName), with room to spare for
// the Windows folder of a bare name.
// On lack of memory it gives kNone, as for a path that names nothing.
FullPathKind TakeFullForm(Text* text) {
  Text full;
  if (!full.Reserve(FullPathRoom(text->Size()) + kWindowsFolderLength)) {
    return FullPathKind::kNone;
  }
  std::size_t length = 0;
  FullPathKind kind = FullPathName(text->Data(), text->Size(), full.Data(), &length);
  if (kind == FullPathKind::kPath || kind == FullPathKind::kHostPath) {
    (void)full.Resize(length);  // within the room reserved
    *text = std::move(full);
  }
  return kind;
}

// Sets *host to whether Wine takes path ("/...", count units as written) as
// a path of the host at all; when it does not, the path is one from the root
// of the current drive. A path with no backslash always is. Otherwise the
// text before its last backslash, each backslash read as '/', must name
// something that exists on the host as written: exact letter case, with "."
// and ".." and links as the host resolves them. A name between backslashes
// that is empty, "." or ".." makes it no host path either. The file itself
// need not exist. False on lack of memory.
bool TakenAsHostPath(const char16_t* path, std::size_t count, bool* host) {
  std::u16string_view text(path, count);
  std::size_t last = text.rfind(u'\\');
  *host = last == std::u16string_view::npos;
  if (*host) {
    return true;
  }
  std::size_t first = text.find(u'\\');
  if (first != last) {
    PathNames inner(path + first + 1, last - first - 1, false);
    for (PathName name; inner.Next(&name);) {
      if (name.length == 0 || IsDotName(name)) {
        return true;
      }
    }
  }
  // The folder part as a host path, separators as they are written.
  HostPath folder;
  PathNames names(path, last, true);
  for (PathName name; names.Next(&name);) {
    char encoded[kHostNameMax + 1];
    if (!EncodeHostName(name.units, name.length, encoded)) {
      return true;  // no host entry has such a name
    }
    if (!folder.Append(encoded) || (!name.last && !folder.Append("/"))) {
      return false;
    }
  }
  struct stat status;
  *host = kSystemCalls.stat(folder.CStr(), &status) == 0;
  return true;
}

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
    roots->present[drive] = kSystemCalls.stat(link.CStr(), &roots->status[drive]) == 0 &&
                            S_ISDIR(roots->status[drive].st_mode);
  }
  return true;
}

// The drive whose root is the folder at host_path, or -1.
int DriveOfFolder(const DriveRoots& roots, const char* host_path) {
  struct stat status;
  if (kSystemCalls.stat(host_path, &status) != 0 || !S_ISDIR(status.st_mode)) {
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

// full holds "C:\names", the full form of the host path "/names". Rewrites it
// to "X:\rest" when the deepest folder of that host path that is the root of
// a drive X of the prefix (dosdevices/<x>:, the same folder once links are
// followed) leaves rest below it; leaves it alone, as a path from the root
// of C:, when no drive's root holds it.
void MoveHostPathToItsDrive(const char* prefix_dir, Text* full) {
  DriveRoots roots;
  if (!FindDriveRoots(prefix_dir, &roots)) {
    return;
  }
  constexpr std::size_t kRoot = 3;  // "C:\"
  char16_t* units = full->Data();
  int best_drive = DriveOfFolder(roots, "/");
  std::size_t best_end = kRoot;
  HostPath folder;
  // Every folder above the last name, from the host's root down.
  PathNames names(units + kRoot, full->Size() - kRoot, false);
  for (PathName name; names.Next(&name) && !name.last;) {
    char encoded[kHostNameMax + 1];
    if (!EncodeHostName(name.units, name.length, encoded) || !folder.Append("/") ||
        !folder.Append(encoded)) {
      break;
    }
    int drive = DriveOfFolder(roots, folder.CStr());
    if (drive >= 0) {
      best_drive = drive;
      best_end = static_cast<std::size_t>(name.units + name.length + 1 - units);
    }
  }
  if (best_drive < 0) {
    return;
  }
  units[0] = static_cast<char16_t>(u'A' + best_drive);
  std::size_t rest = full->Size() - best_end;
  std::char_traits<char16_t>::move(units + kRoot, units + best_end, rest);
  full->Truncate(kRoot + rest);
}

}  // namespace

bool ResolveWindowsPath(const char* prefix_dir, const char16_t* windows_path, HostPath* file) {
  std::size_t count = std::char_traits<char16_t>::length(windows_path);
  Text text;
  if (!text.Append(windows_path, count)) {
    return false;
  }
  // The full form is taken twice, once by the profile functions and once
  // more when they open the file; only "\\?\" paths skip the second. Each
  // pass can drop another trailing dot of a folder's name.
  FullPathKind kind = TakeFullForm(&text);
  if (kind == FullPathKind::kHostPath) {
    // Wine moves a host path to its drive only while the path is short
    // enough and its folder part exists on the host (else the path is one
    // from the root of C:), then forms the full path of what it made once
    // more.
    bool host = false;
    if (count < kHostPathLimit && !TakenAsHostPath(windows_path, count, &host)) {
      return false;
    }
    if (host) {
      MoveHostPathToItsDrive(prefix_dir, &text);
    }
    kind = TakeFullForm(&text);
  }
  if (kind != FullPathKind::kPath) {
    return false;
  }
  if (IsBareName(windows_path, count)) {
    // "C:\name" becomes "C:\windows\name", in the room the full form left.
    std::size_t name_length = text.Size() - 3;
    char16_t* units = text.Data();
    std::char_traits<char16_t>::move(units + kWindowsFolderLength, units + 3, name_length);
    std::char_traits<char16_t>::copy(units, kWindowsFolder, kWindowsFolderLength);
    (void)text.Resize(kWindowsFolderLength + name_length);
  } else if (text.Size() >= kFullPathLimit) {
    return false;
  }
  if (LocalDevicePrefix(text.Data(), text.Size()) != u'?' &&
      TakeFullForm(&text) != FullPathKind::kPath) {
    return false;
  }
  PathTarget target;
  return SplitFullPath(text.Data(), text.Size(), &target) &&
         LookUpPathTarget(prefix_dir, target, file);
}

}  // namespace installstats::wine_prefix
