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

// Whether a last name is a DOS device: its part before the first '.' or
// ':', without trailing spaces, is one of the device names.
bool IsDosDevice(const char16_t* name, std::size_t count) {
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

bool IsDotName(const char16_t* name, std::size_t count) {
  return (count == 1 && name[0] == u'.') || (count == 2 && name[0] == u'.' && name[1] == u'.');
}

// Appends the names of rest to out, which holds the root (root units, ending
// in a separator), collapsing as FullPathName describes.
std::size_t AppendNames(const char16_t* rest, std::size_t count, char16_t* out, std::size_t root) {
  std::size_t length = root;
  bool trailing_separator = count > 0 && IsSeparator(rest[count - 1]);
  std::size_t position = 0;
  while (position < count) {
    while (position < count && IsSeparator(rest[position])) {
      ++position;
    }
    if (position == count) {
      break;
    }
    std::size_t start = position;
    while (position < count && !IsSeparator(rest[position])) {
      ++position;
    }
    const char16_t* name = rest + start;
    std::size_t size = position - start;
    bool last = position == count;
    if (size == 1 && name[0] == u'.') {
      continue;
    }
    if (size == 2 && name[0] == u'.' && name[1] == u'.') {
      while (length > root && out[length - 1] != u'\\') {
        --length;
      }
      if (length > root) {
        --length;  // the separator before the dropped name
      }
      continue;
    }
    if (last) {
      while (size > 0 && (name[size - 1] == u'.' || name[size - 1] == u' ')) {
        --size;
      }
      if (size == 0) {
        trailing_separator = true;
        break;
      }
    } else if (name[size - 1] == u'.') {
      --size;
    }
    if (length > root) {
      out[length++] = u'\\';
    }
    std::char_traits<char16_t>::copy(out + length, name, size);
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
  return IsDosDevice(rest + start, count - start);
}

}  // namespace

FullPathKind FullPathName(const char16_t* path, std::size_t count, char16_t* out,
                          std::size_t* length) {
  if (count == 0) {
    return FullPathKind::kNone;
  }
  if (count >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    bool local =
        count >= 3 && (path[2] == u'?' || path[2] == u'.') && (count == 3 || IsSeparator(path[3]));
    if (!local) {
      return FullPathKind::kNone;  // a network share
    }
    // "\\?" alone becomes "\\.\", as in Wine.
    out[0] = u'\\';
    out[1] = u'\\';
    out[2] = count == 3 ? u'.' : path[2];
    out[3] = u'\\';
    *length = count == 3 ? 4 : AppendNames(path + 4, count - 4, out, 4);
    return FullPathKind::kPath;
  }
  const char16_t* rest;
  std::size_t rest_count;
  FullPathKind kind = FullPathKind::kPath;
  if (IsSeparator(path[0])) {
    // Wine takes a path that starts with a single '/' as a host path.
    if (path[0] == u'/') {
      kind = FullPathKind::kHostPath;
    }
    out[0] = u'C';
    rest = path;
    rest_count = count;
  } else if (count >= 2 && path[1] == u':') {
    out[0] = path[0];
    rest = path + 2;
    rest_count = count - 2;
  } else {
    out[0] = u'C';
    rest = path;
    rest_count = count;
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
  bool prefixed = count >= 4 && full[0] == u'\\' && full[1] == u'\\' &&
                  (full[2] == u'?' || full[2] == u'.') && full[3] == u'\\';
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
  if (count == 0 || rest[count - 1] == u'\\') {
    return false;
  }
  std::size_t start = 0;
  for (std::size_t index = 0; index <= count; ++index) {
    if (index < count && rest[index] != u'\\') {
      char16_t unit = rest[index];
      if (unit < 0x20 || unit == u'*' || unit == u'?' || unit == u'<' || unit == u'>' ||
          unit == u'|' || unit == u'"' || unit == u'/') {
        return false;
      }
      continue;
    }
    if (index == start || IsDotName(rest + start, index - start)) {
      return false;
    }
    start = index + 1;
  }
  target->names = rest;
  target->count = count;
  return true;
}

}  // namespace installstats::wine_prefix
