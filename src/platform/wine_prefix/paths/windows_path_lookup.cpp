#include "platform/wine_prefix/paths/windows_path_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/system_calls.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/common/utf8.h"

namespace installstats::wine_prefix {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

bool EntryExists(int folder, const char* name) {
  struct stat status;
  return kSystemCalls.fstatat(folder, name, &status, 0) == 0;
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
  int scan = kSystemCalls.openat(folder, ".", kFolderFlags);
  if (scan < 0) {
    return false;
  }
  DIR* listing = kSystemCalls.fdopendir(scan);
  if (listing == nullptr) {
    kSystemCalls.close(scan);
    return false;
  }
  bool found = false;
  while (struct dirent* entry = kSystemCalls.readdir(listing)) {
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
  kSystemCalls.closedir(listing);
  return found;
}

}  // namespace

bool EncodeHostName(const char16_t* units, std::size_t count, char* out) {
  std::size_t length = 0;
  for (std::size_t index = 0; index < count; ++index) {
    char32_t point = units[index];
    if (IsHighSurrogate(units[index])) {
      if (index + 1 == count || !IsLowSurrogate(units[index + 1])) {
        return false;
      }
      point = CombineSurrogates(units[index], units[index + 1]);
      ++index;
    } else if (IsLowSurrogate(units[index])) {
      return false;
    }
    std::size_t size = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    if (size > kHostNameMax - length) {
      return false;
    }
    // Continuation bytes of six bits each, from the last one back; the lead
    // carries the rest after the marker of the sequence's size.
    static constexpr std::uint8_t kLeadMarker[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    for (std::size_t byte = size - 1; byte > 0; --byte) {
      out[length + byte] = static_cast<char>(0x80 | (point & 0x3F));
      point >>= 6;
    }
    out[length] = static_cast<char>(kLeadMarker[size] | point);
    length += size;
  }
  out[length] = '\0';
  return true;
}

bool HostNameMatches(const char* name, const char16_t* units, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name);
  const std::uint8_t* end = bytes + std::strlen(name);
  std::size_t matched = 0;
  while (bytes != end) {
    Utf8Sequence sequence = DecodeUtf8(bytes, end);
    bytes += sequence.length;
    char32_t point =
        sequence.kind == Utf8Sequence::Kind::kPoint ? sequence.point : kReplacementUnit;
    if (point >= 0x10000) {
      // Outside the BMP letter case plays no part: both units must be equal.
      if (count - matched < 2 || units[matched] != HighSurrogateOf(point) ||
          units[matched + 1] != LowSurrogateOf(point)) {
        return false;
      }
      matched += 2;
    } else {
      if (matched == count ||
          !UnitsMatchIgnoringCase(units[matched], static_cast<char16_t>(point))) {
        return false;
      }
      ++matched;
    }
  }
  return matched == count;
}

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
  int folder = kSystemCalls.open(exact_only ? "/" : path.CStr(), kFolderFlags);
  if (folder < 0) {
    return false;
  }
  bool found = false;
  PathNames names(target.names, target.count, false);
  for (PathName name; names.Next(&name);) {
    char chosen[kHostNameMax + 1];
    if (!FindEntry(folder, name.units, name.length, exact_only, chosen) || !path.Append("/") ||
        !path.Append(chosen)) {
      break;
    }
    if (name.last) {
      found = EntryExists(folder, chosen);
      break;
    }
    int next = kSystemCalls.openat(folder, chosen, kFolderFlags);
    if (next < 0) {
      break;
    }
    kSystemCalls.close(folder);
    folder = next;
  }
  kSystemCalls.close(folder);
  if (found) {
    *file = std::move(path);
  }
  return found;
}

}  // namespace installstats::wine_prefix
