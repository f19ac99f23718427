#include "platform/wine_prefix/registry_file.h"

#include <cstdint>
#include <cstring>

#include "memory/allocation.h"
#include "platform/wine_prefix/registry_escapes.h"
#include "platform/wine_prefix/registry_name_case.h"

namespace installstats::wine_prefix {
namespace {

constexpr char kHeader[] = "WINE REGISTRY Version 2";
constexpr char kArch64[] = "#arch=win64";
constexpr char16_t kSoftware[] = u"SOFTWARE";
constexpr char16_t kWow64Node[] = u"WOW6432NODE";

// A key path folded for comparison, components joined by single backslashes.
class KeyPath {
 public:
  KeyPath() = default;
  KeyPath(const KeyPath&) = delete;
  KeyPath& operator=(const KeyPath&) = delete;
  ~KeyPath() { ReleaseMemory(units_); }

  // False on lack of memory.
  bool Assign(const char16_t* sub_key, bool wow64_view) {
    std::size_t length = 0;
    while (sub_key[length] != 0) {
      ++length;
    }
    // Room for the inserted "\Wow6432Node" as well.
    if (length > SIZE_MAX / sizeof(char16_t) - 16) {
      return false;
    }
    units_ = static_cast<char16_t*>(AllocateMemory((length + 16) * sizeof(char16_t)));
    if (units_ == nullptr) {
      return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
      char16_t unit = sub_key[i];
      if (unit == u'\\' && (length_ == 0 || units_[length_ - 1] == u'\\')) {
        continue;
      }
      units_[length_++] = FoldNameUnit(unit);
    }
    if (length_ != 0 && units_[length_ - 1] == u'\\') {
      --length_;
    }
    if (wow64_view) {
      RedirectSoftware();
    }
    return true;
  }

  const char16_t* Units() const { return units_; }
  std::size_t Length() const { return length_; }

 private:
  // Length of the first component, from start.
  std::size_t ComponentLength(std::size_t start) const {
    std::size_t end = start;
    while (end < length_ && units_[end] != u'\\') {
      ++end;
    }
    return end - start;
  }

  bool ComponentIs(std::size_t start, const char16_t* name, std::size_t name_length) const {
    return ComponentLength(start) == name_length &&
           std::memcmp(units_ + start, name, name_length * sizeof(char16_t)) == 0;
  }

  // Software\X becomes Software\Wow6432Node\X, unless it names that already.
  void RedirectSoftware() {
    constexpr std::size_t kSoftwareLength = sizeof(kSoftware) / sizeof(char16_t) - 1;
    constexpr std::size_t kNodeLength = sizeof(kWow64Node) / sizeof(char16_t) - 1;
    if (!ComponentIs(0, kSoftware, kSoftwareLength)) {
      return;
    }
    std::size_t second = kSoftwareLength + 1;
    if (second < length_ && ComponentIs(second, kWow64Node, kNodeLength)) {
      return;
    }
    std::size_t tail = length_ - kSoftwareLength;  // "\X..." or nothing
    std::memmove(units_ + kSoftwareLength + 1 + kNodeLength, units_ + kSoftwareLength,
                 tail * sizeof(char16_t));
    units_[kSoftwareLength] = u'\\';
    std::memcpy(units_ + kSoftwareLength + 1, kWow64Node, kNodeLength * sizeof(char16_t));
    length_ += 1 + kNodeLength;
  }

  char16_t* units_ = nullptr;
  std::size_t length_ = 0;
};

// The units of a section's key name. Most names are plain ASCII with doubled
// backslashes between components: those bytes are read directly, and the
// rest of the name, from the first other byte on, through EscapedText.
class SectionName {
 public:
  SectionName(const char* at, const char* end) : at_(at), end_(end), escaped_(at, at, ']') {}

  bool Next(char16_t* unit) {
    if (!escaped_text_) {
      if (at_ < end_) {
        char c = *at_;
        if (c == ']') {
          ++at_;
          closed_ = true;
          return false;
        }
        if (c >= 0x20 && c < 0x7F && c != '\\') {
          ++at_;
          *unit = static_cast<char16_t>(c);
          return true;
        }
        if (c == '\\' && end_ - at_ >= 2 && at_[1] == '\\') {
          at_ += 2;
          *unit = u'\\';
          return true;
        }
      }
      const void* newline = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
      escaped_ =
          EscapedText(at_, newline != nullptr ? static_cast<const char*>(newline) : end_, ']');
      escaped_text_ = true;
    }
    if (escaped_.Next(unit)) {
      return true;
    }
    closed_ = escaped_.Closed();
    return false;
  }

  bool Closed() const { return closed_; }

 private:
  const char* at_;
  const char* end_;
  EscapedText escaped_;
  bool escaped_text_ = false;
  bool closed_ = false;
};

enum class SectionMatch { kOther, kEqual, kBelow };

// Compares the key named by a section line (at points just after '[') with
// path, without copying the name. The name ends at its ']' on the same line.
SectionMatch MatchSection(const char* at, const char* end, const KeyPath& path) {
  SectionName name(at, end);
  const char16_t* want = path.Units();
  std::size_t length = path.Length();
  std::size_t matched = 0;
  bool started = false;
  bool separator = false;
  char16_t unit = 0;
  while (name.Next(&unit)) {
    if (unit == u'\\') {
      separator = started;
      continue;
    }
    if (separator) {
      if (matched == length) {
        // A key below path; it counts once its line is well formed.
        while (name.Next(&unit)) {
        }
        return name.Closed() ? SectionMatch::kBelow : SectionMatch::kOther;
      }
      if (want[matched] != u'\\') {
        return SectionMatch::kOther;
      }
      ++matched;
      separator = false;
    }
    if (matched == length && length == 0) {
      started = true;
      continue;  // every key lies below the root
    }
    if (matched == length || FoldNameUnit(unit) != want[matched]) {
      return SectionMatch::kOther;
    }
    ++matched;
    started = true;
  }
  if (!name.Closed()) {
    return SectionMatch::kOther;
  }
  if (length == 0) {
    return started ? SectionMatch::kBelow : SectionMatch::kEqual;
  }
  return matched == length ? SectionMatch::kEqual : SectionMatch::kOther;
}

const char* SkipBlanks(const char* at, const char* end) {
  while (at < end && (*at == ' ' || *at == '\t')) {
    ++at;
  }
  return at;
}

bool StartsWith(const char* at, const char* end, const char* prefix, std::size_t prefix_length) {
  return static_cast<std::size_t>(end - at) >= prefix_length &&
         std::memcmp(at, prefix, prefix_length) == 0;
}

}  // namespace

KeySearch FindMachineKey(const char* text, std::size_t size, const char16_t* sub_key,
                         RegistryKeyText* values) {
  if (sub_key[0] == u'\\') {
    return KeySearch::kBadPath;
  }
  if (size == 0) {
    return KeySearch::kAbsent;
  }
  const char* end = text + size;
  const char* line = text;
  const char* line_end = static_cast<const char*>(std::memchr(line, '\n', size));
  if (line_end == nullptr) {
    line_end = end;
  }
  constexpr std::size_t kHeaderLength = sizeof(kHeader) - 1;
  if (!StartsWith(line, line_end, kHeader, kHeaderLength) ||
      SkipBlanks(line + kHeaderLength, line_end) !=
          (line_end > line && line_end[-1] == '\r' ? line_end - 1 : line_end)) {
    return KeySearch::kAbsent;
  }

  // The lines before the first section say which kind of prefix this is.
  bool wow64_view = false;
  const char* first_section = nullptr;
  for (line = line_end < end ? line_end + 1 : end; line < end; line = line_end + 1) {
    line_end =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    if (line_end == nullptr) {
      line_end = end;
    }
    const char* at = SkipBlanks(line, line_end);
    if (at < line_end && *at == '[') {
      first_section = line;
      break;
    }
    constexpr std::size_t kArchLength = sizeof(kArch64) - 1;
    if (StartsWith(at, line_end, kArch64, kArchLength)) {
      wow64_view = true;
    }
    if (line_end == end) {
      break;
    }
  }

  KeyPath path;
  if (!path.Assign(sub_key, wow64_view)) {
    return KeySearch::kNoMemory;
  }
  // Only section lines matter until the key's own: jump from one '[' that
  // starts a line (after blanks) to the next, and copy the lines between a
  // section of the key and the section after it.
  bool found = path.Length() == 0;
  const char* copy_from = nullptr;
  for (const char* at = first_section; at != nullptr && at < end;) {
    const char* bracket =
        static_cast<const char*>(std::memchr(at, '[', static_cast<std::size_t>(end - at)));
    if (bracket == nullptr) {
      break;
    }
    const char* start = bracket;
    while (start > text && (start[-1] == ' ' || start[-1] == '\t')) {
      --start;
    }
    at = bracket + 1;
    if (start != text && start[-1] != '\n') {
      continue;  // a bracket inside a line
    }
    if (copy_from != nullptr &&
        !values->Append(copy_from, static_cast<std::size_t>(start - copy_from))) {
      return KeySearch::kNoMemory;
    }
    copy_from = nullptr;
    SectionMatch match = MatchSection(at, end, path);
    found = found || match != SectionMatch::kOther;
    if (match == SectionMatch::kEqual) {
      line_end =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (line_end == nullptr) {
        break;
      }
      copy_from = line_end + 1;
      at = line_end;
    }
  }
  if (copy_from != nullptr &&
      !values->Append(copy_from, static_cast<std::size_t>(end - copy_from))) {
    return KeySearch::kNoMemory;
  }
  return found ? KeySearch::kFound : KeySearch::kAbsent;
}

}  // namespace installstats::wine_prefix
