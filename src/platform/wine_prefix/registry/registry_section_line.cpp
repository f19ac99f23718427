#include "platform/wine_prefix/registry/registry_section_line.h"

#include <cstring>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/registry/registry_escapes.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kWow64Node[] = u"WOW6432NODE";
constexpr std::size_t kWow64NodeLength = sizeof(kWow64Node) / sizeof(char16_t) - 1;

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

}  // namespace

SectionPlace PlaceSectionLine(const char* at, const char* end, const KeyPath& path,
                              const KnownKeys& known) {
  SectionName name(at, end);
  const char16_t* want = path.Units();
  const std::size_t length = path.Length();
  const std::size_t components = path.Components();
  SectionPlace place;
  bool matching = true;      // every component so far is the probe's
  std::size_t position = 0;  // in want: the start of component place.common
  bool in_component = false;
  std::size_t offset = 0;  // units of the current component so far
  bool same = components != 0;
  bool wow64 = true;

  auto end_component = [&] {
    if (matching) {
      if (same && (position + offset == length || want[position + offset] == u'\\')) {
        ++place.common;
        position += offset + 1;
      } else {
        matching = false;
        place.wow64_next = wow64 && offset == kWow64NodeLength;
      }
    }
    in_component = false;
    offset = 0;
    same = place.common < components;
    wow64 = true;
  };

  char16_t unit = 0;
  while (name.Next(&unit)) {
    if (unit == u'\\') {
      if (in_component) {
        end_component();
        if (!matching && known.Knows(place.common, place.wow64_next)) {
          return SectionPlace{};
        }
      }
      continue;
    }
    in_component = true;
    if (!matching) {
      continue;  // only whether the line is well formed is left to learn
    }
    char16_t folded = UpcaseUnit(unit);
    same = same && position + offset < length && want[position + offset] == folded;
    wow64 = wow64 && offset < kWow64NodeLength && kWow64Node[offset] == folded;
    ++offset;
    if (!same && !wow64 && known.Knows(place.common, false)) {
      return SectionPlace{};
    }
  }
  if (in_component) {
    end_component();
  }
  place.closed = name.Closed();
  place.equal = matching;
  return place;
}

}  // namespace installstats::wine_prefix
