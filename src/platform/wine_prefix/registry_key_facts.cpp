#include "platform/wine_prefix/registry_key_facts.h"

#include <cstring>

#include "memory/allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/registry_escapes.h"
#include "platform/wine_prefix/registry_name_case.h"
#include "platform/wine_prefix/registry_value.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kWow64Node[] = u"WOW6432NODE";
constexpr std::size_t kWow64NodeLength = sizeof(kWow64Node) / sizeof(char16_t) - 1;
constexpr char16_t kMachineRoot[] = u"\\REGISTRY\\MACHINE";
constexpr std::uint32_t kTypeLink = 6;
constexpr std::uint32_t kLargestLink = 2048;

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

const char* LineEnd(const char* at, const char* end) {
  const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return newline != nullptr ? static_cast<const char*>(newline) : end;
}

// Whether a line of a section body says that the key is a link.
bool IsLinkMark(const char* line, const char* line_end) {
  while (line < line_end && (*line == ' ' || *line == '\t')) {
    ++line;
  }
  while (line_end > line && (line_end[-1] == ' ' || line_end[-1] == '\t' || line_end[-1] == '\r')) {
    --line_end;
  }
  return line_end - line == 5 && std::memcmp(line, "#link", 5) == 0;
}

}  // namespace

// Where a section's key lies against the probe: how many of its first
// components it shares; whether it is that key itself, or else whether the
// component after the shared ones is Wow6432Node; and whether its line is
// well formed (closed). A line that cannot tell anything new is left
// unread, as if malformed.
struct KeyFacts::Placement {
  std::size_t common = 0;
  bool equal = false;
  bool wow64_next = false;
  bool closed = false;
};

KeyFacts::~KeyFacts() {
  ReleaseMemory(wow64_node_);
}

bool KeyFacts::NoNews(std::size_t common, bool wow64_node) const {
  return common <= deepest_existing_ && (!wow64_node || wow64_node_[common]);
}

KeyFacts::Placement KeyFacts::Place(const char* at, const char* end, const KeyPath& probe) const {
  SectionName name(at, end);
  const char16_t* want = probe.Units();
  const std::size_t length = probe.Length();
  const std::size_t components = probe.Components();
  Placement place;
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
        if (!matching && NoNews(place.common, place.wow64_next)) {
          return Placement{};
        }
      }
      continue;
    }
    in_component = true;
    if (!matching) {
      continue;  // only whether the line is well formed is left to learn
    }
    char16_t folded = FoldNameUnit(unit);
    same = same && position + offset < length && want[position + offset] == folded;
    wow64 = wow64 && offset < kWow64NodeLength && kWow64Node[offset] == folded;
    ++offset;
    if (!same && !wow64 && NoNews(place.common, false)) {
      return Placement{};
    }
  }
  if (in_component) {
    end_component();
  }
  place.closed = name.Closed();
  place.equal = matching;
  return place;
}

void KeyFacts::ReadLink(const char* body, const char* body_end, std::size_t components) {
  bool marked = false;
  for (const char* line = body; line < body_end && !marked;) {
    const char* line_end = LineEnd(line, body_end);
    marked = IsLinkMark(line, line_end);
    line = line_end + 1;
  }
  if (!marked) {
    return;
  }
  link_at_ = components;
  link_readable_ = false;
  std::uint8_t data[kLargestLink];
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(data);
  if (QueryRegistryValue(body, static_cast<std::size_t>(body_end - body), u"SymbolicLinkValue",
                         &type, data, &size) != platform::kSuccess ||
      type != kTypeLink) {
    return;
  }
  // The target is a full path: \Registry\Machine\... for a key of this file.
  char16_t units[kLargestLink / 2];
  std::size_t count = size / 2;
  for (std::size_t i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  constexpr std::size_t kRootLength = sizeof(kMachineRoot) / sizeof(char16_t) - 1;
  if (count < kRootLength || (count > kRootLength && units[kRootLength] != u'\\')) {
    return;
  }
  for (std::size_t i = 0; i < kRootLength; ++i) {
    if (FoldNameUnit(units[i]) != kMachineRoot[i]) {
      return;
    }
  }
  link_readable_ = link_target_.Assign(units + kRootLength, count - kRootLength);
}

bool KeyFacts::TakeBody(const char* body, const char* body_end, std::size_t components,
                        const KeyPath& probe) {
  if (components < link_at_) {
    ReadLink(body, body_end, components);
  }
  return components != probe.Components() ||
         values_.Append(body, static_cast<std::size_t>(body_end - body));
}

bool KeyFacts::Scan(const char* text, const char* sections, const char* end, const KeyPath& probe) {
  std::size_t flags = probe.Components() + 1;
  auto* wow64_node = static_cast<bool*>(ReallocateMemory(wow64_node_, flags));
  if (wow64_node == nullptr) {
    return false;
  }
  wow64_node_ = wow64_node;
  std::memset(wow64_node_, 0, flags);
  deepest_existing_ = 0;
  link_at_ = kNoLink;
  link_readable_ = false;
  values_.Clear();

  // Only section lines matter: jump from one '[' that starts a line (after
  // blanks) to the next; the lines in between are a section's body.
  const char* body = nullptr;
  std::size_t body_components = 0;
  for (const char* at = sections; at != nullptr && at < end;) {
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
    if (body != nullptr && !TakeBody(body, start, body_components, probe)) {
      return false;
    }
    body = nullptr;
    Placement place = Place(at, end, probe);
    if (!place.closed) {
      continue;
    }
    if (place.common > deepest_existing_) {
      deepest_existing_ = place.common;
    }
    if (place.equal) {
      const char* line_end = LineEnd(at, end);
      body = line_end < end ? line_end + 1 : end;
      body_components = place.common;
      at = line_end;
    } else if (place.wow64_next) {
      wow64_node_[place.common] = true;
    }
  }
  if (body != nullptr && !TakeBody(body, end, body_components, probe)) {
    return false;
  }
  // A Wow6432Node subkey on the probe's own path shows as a key of the path.
  for (std::size_t i = 0; i < probe.Components(); ++i) {
    if (probe.ComponentIs(i, kWow64Node) && Exists(i + 1)) {
      wow64_node_[i] = true;
    }
  }
  return true;
}

}  // namespace installstats::wine_prefix
