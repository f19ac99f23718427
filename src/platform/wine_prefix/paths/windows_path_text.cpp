#include "platform/wine_prefix/paths/windows_path_text.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/wine_prefix/common/text.h"

namespace installstats::wine_prefix {
namespace {

bool IsSeparator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

bool EqualsAsciiIgnoringCase(const char16_t* units, std::size_t count, const char* text) {
  std::size_t index = 0;
  for (; index < count; ++index) {
    if (text[index] == '\0' || AsciiUpper(units[index]) != static_cast<char16_t>(text[index])) {
      return false;
    }
  }
  return text[index] == '\0';
}

// Appends the names of rest to out, which holds the root (root units, ending
// in a separator), collapsing as FullPathName describes.
std::size_t AppendNames(const char16_t* rest, std::size_t count, char16_t* out, std::size_t root) {
  std::size_t length = root;
  bool trailing_separator = count > 0 && IsSeparator(rest[count - 1]);
  PathNames names(rest, count, true);
  PathName name;
  while (names.Next(&name)) {
    if (name.length == 0 || (IsDotName(name) && name.length == 1)) {
      continue;
    }
    if (IsDotName(name)) {
      // ".." drops the name before it, and the separator before that.
      while (length > root && out[length - 1] != u'\\') {
        --length;
      }
      length -= length > root ? 1 : 0;
      continue;
    }
    std::size_t size = name.length;
    if (name.last) {
      while (size > 0 && (name.units[size - 1] == u'.' || name.units[size - 1] == u' ')) {
        --size;
      }
      if (size == 0) {
        trailing_separator = true;
        break;
      }
    } else if (name.units[size - 1] == u'.') {
      --size;
    }
    if (length > root) {
      out[length++] = u'\\';
    }
    std::char_traits<char16_t>::copy(out + length, name.units, size);
    length += size;
  }
  if (trailing_separator && length > root) {
    out[length++] = u'\\';
  }
  return length;
}

// The last name of a path as written, after its last separator (or drive).
bool LastNameIsDosDevice(const char16_t* rest, std::size_t count) {
  std::size_t separator = std::u16string_view(rest, count).find_last_of(u"\\/");
  std::size_t start = separator == std::u16string_view::npos ? 0 : separator + 1;
  return IsDosDeviceName(rest + start, count - start);
}

bool IsFileNameUnit(char16_t unit) {
  return unit >= 0x20 && unit != u'*' && unit != u'?' && unit != u'<' && unit != u'>' &&
         unit != u'|' && unit != u'"' && unit != u'/';
}

}  // namespace

bool PathNames::Next(PathName* name) {
  if (done_) {
    return false;
  }
  const char16_t* end = at_;
  while (end != end_ && !(*end == u'\\' || (slashes_separate_ && *end == u'/'))) {
    ++end;
  }
  name->units = at_;
  name->length = static_cast<std::size_t>(end - at_);
  name->last = end == end_;
  done_ = name->last;
  at_ = name->last ? end : end + 1;
  return true;
}

bool IsDosDeviceName(const char16_t* name, std::size_t count) {
  std::size_t base = std::min(std::u16string_view(name, count).find_first_of(u".:"), count);
  while (base > 0 && name[base - 1] == u' ') {
    --base;
  }
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (EqualsAsciiIgnoringCase(name, base, device)) {
      return true;
    }
  }
  return base == 4 &&
         (EqualsAsciiIgnoringCase(name, 3, "COM") || EqualsAsciiIgnoringCase(name, 3, "LPT")) &&
         name[3] >= u'1' && name[3] <= u'9';
}

bool IsDotName(const PathName& name) {
  return (name.length == 1 || name.length == 2) && name.units[0] == u'.' &&
         name.units[name.length - 1] == u'.';
}

char16_t LocalDevicePrefix(const char16_t* path, std::size_t count) {
  if (count < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || !IsSeparator(path[3])) {
    return 0;
  }
  return path[2] == u'?' || path[2] == u'.' ? path[2] : 0;
}

FullPathKind FullPathName(const char16_t* path, std::size_t count, char16_t* out,
                          std::size_t* length) {
  if (count == 0) {
    return FullPathKind::kNone;
  }
  if (count >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // "\\?" alone becomes "\\.\", as in Wine.
    bool device_alone = count == 3 && (path[2] == u'?' || path[2] == u'.');
    char16_t device = device_alone ? u'.' : LocalDevicePrefix(path, count);
    if (device == 0) {
      return FullPathKind::kNone;  // a network share
    }
    out[0] = u'\\';
    out[1] = u'\\';
    out[2] = device;
    out[3] = u'\\';
    *length = device_alone ? 4 : AppendNames(path + 4, count - 4, out, 4);
    return FullPathKind::kPath;
  }
  const char16_t* rest = path;
  std::size_t rest_count = count;
  // Wine takes a path that starts with a single '/' as a host path.
  FullPathKind kind = path[0] == u'/' ? FullPathKind::kHostPath : FullPathKind::kPath;
  out[0] = u'C';
  if (!IsSeparator(path[0]) && count >= 2 && path[1] == u':') {
    out[0] = path[0];
    rest = path + 2;
    rest_count = count - 2;
  }
  if (LastNameIsDosDevice(rest, rest_count)) {
    return FullPathKind::kDevice;
  }
  out[1] = u':';
  out[2] = u'\\';
  *length = AppendNames(rest, rest_count, out, 3);
  return kind;
}

bool SplitFullPath(const char16_t* full, std::size_t length, PathTarget* target) {
  const char16_t* rest = full;
  std::size_t count = length;
  bool prefixed = LocalDevicePrefix(full, length) != 0;
  if (prefixed) {
    rest += 4;
    count -= 4;
  }
  if (prefixed && count >= 4 && EqualsAsciiIgnoringCase(rest, 4, "UNIX") &&
      (count == 4 || rest[4] == u'\\')) {
    target->root = PathTarget::Root::kHost;
    target->drive = '\0';
    std::size_t root = count == 4 ? 4 : 5;
    rest += root;
    count -= root;
  } else if (count >= 3 && IsAsciiLetter(rest[0]) && rest[1] == u':' && rest[2] == u'\\') {
    target->root = PathTarget::Root::kDrive;
    target->drive = static_cast<char>(AsciiUpper(rest[0]) - u'A' + 'a');
    rest += 3;
    count -= 3;
  } else {
    return false;
  }
  PathNames names(rest, count, false);
  PathName name;
  while (names.Next(&name)) {
    if (name.length == 0 || IsDotName(name) ||
        !std::all_of(name.units, name.units + name.length, IsFileNameUnit)) {
      return false;  // also a folder: the path ends in a separator
    }
  }
  target->names = rest;
  target->count = count;
  return true;
}

}  // namespace installstats::wine_prefix
