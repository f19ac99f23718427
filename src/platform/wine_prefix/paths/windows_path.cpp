#include "platform/wine_prefix/paths/windows_path.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/paths/windows_path_host.h"
#include "platform/wine_prefix/paths/windows_path_lookup.h"
#include "platform/wine_prefix/paths/windows_path_text.h"

namespace installstats::wine_prefix {
namespace {

// A full path of this many units or more names no file (MAX_PATH).
constexpr std::size_t kFullPathLimit = 260;

// A host path ("/...") of this many units or more stays a path from the root
// of C: instead of moving to the drive that holds it.
constexpr std::size_t kHostPathLimit = 252;

// Where a bare file name is looked for, as the profile functions do.
constexpr char16_t kWindowsFolder[] = u"C:\\windows\\";
constexpr std::size_t kWindowsFolderLength = sizeof(kWindowsFolder) / sizeof(char16_t) - 1;

bool IsBareName(const char16_t* path, std::size_t count) {
  if (count >= 2 && path[1] == u':') {
    return false;
  }
  return std::u16string_view(path, count).find_first_of(u"\\/") == std::u16string_view::npos;
}

bool IsVerbatim(const char16_t* full, std::size_t length) {
  return length >= 4 && full[0] == u'\\' && full[1] == u'\\' && full[2] == u'?' && full[3] == u'\\';
}

}  // namespace

bool ResolveWindowsPath(const char* prefix_dir, const char16_t* windows_path, HostPath* file) {
  std::size_t count = std::char_traits<char16_t>::length(windows_path);
  // The full form is taken twice, once by the profile functions and once
  // more when they open the file; only "\\?\" paths skip the second. Each
  // pass can drop another trailing dot of a folder's name.
  std::size_t room = FullPathRoom(count) + kWindowsFolderLength;
  if (room > SIZE_MAX / sizeof(char16_t) / 2) {
    return false;
  }
  GrowableBuffer<char16_t> buffer;
  if (!buffer.Reserve(room * 2)) {
    return false;
  }
  char16_t* first = buffer.Data();
  char16_t* second = first + room;
  std::size_t first_length;
  FullPathKind kind = FullPathName(windows_path, count, first, &first_length);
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
      first_length = MapHostPath(prefix_dir, first, first_length);
    }
    std::size_t again;
    if (FullPathName(first, first_length, second, &again) != FullPathKind::kPath) {
      return false;
    }
    std::char_traits<char16_t>::copy(first, second, again);
    first_length = again;
  } else if (kind != FullPathKind::kPath) {
    return false;
  }
  if (IsBareName(windows_path, count)) {
    // "C:\name" becomes "C:\windows\name".
    std::size_t name_length = first_length - 3;
    std::char_traits<char16_t>::move(first + kWindowsFolderLength, first + 3, name_length);
    std::char_traits<char16_t>::copy(first, kWindowsFolder, kWindowsFolderLength);
    first_length = kWindowsFolderLength + name_length;
  } else if (first_length >= kFullPathLimit) {
    return false;
  }
  const char16_t* full = first;
  std::size_t full_length = first_length;
  if (!IsVerbatim(first, first_length)) {
    if (FullPathName(first, first_length, second, &full_length) != FullPathKind::kPath) {
      return false;
    }
    full = second;
  }
  PathTarget target;
  return SplitFullPath(full, full_length, &target) && LookUpPathTarget(prefix_dir, target, file);
}

}  // namespace installstats::wine_prefix
