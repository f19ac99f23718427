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
  ReleaseMemory(plain_block_);
}

namespace {

// A byte that stands for itself in a section line.
bool IsPlainByte(char c) {
  return c >= 0x20 && c < 0x7F && c != '\\' && c != ']';
}

}  // namespace

bool KeyFacts::PreparePlainProbe(const KeyPath& probe) {
  if (probe.Length() > UINT32_MAX / 4) {
    return false;
  }
  // Room for every unit as two bytes, and for a word read past the end.
  std::size_t bytes = 2 * probe.Length() + 8;
  std::size_t numbers = bytes * sizeof(std::uint32_t);
  void* block = ReallocateMemory(plain_block_, 2 * bytes + 2 * numbers);
  if (block == nullptr) {
    return false;
  }
  plain_block_ = block;
  plain_component_ = static_cast<std::uint32_t*>(block);
  plain_start_ = plain_component_ + bytes;
  plain_lower_ = reinterpret_cast<char*>(plain_start_ + bytes);
  plain_case_ = plain_lower_ + bytes;
  plain_length_ = 0;
  std::uint32_t component = 0;
  std::uint32_t component_start = 0;
  auto add = [&](char lower, char case_bit) {
    plain_lower_[plain_length_] = lower;
    plain_case_[plain_length_] = case_bit;
    plain_component_[plain_length_] = component;
    plain_start_[plain_length_] = component_start;
    ++plain_length_;
  };
  for (std::size_t i = 0; i < probe.Length(); ++i) {
    char16_t unit = probe.Units()[i];
    if (unit == u'\\') {
      add('\\', 0);
      add('\\', 0);
      ++component;
      component_start = static_cast<std::uint32_t>(plain_length_);
    } else if (unit < 0x80 && IsPlainByte(static_cast<char>(unit))) {
      bool letter = unit >= u'A' && unit <= u'Z';
      add(static_cast<char>(letter ? unit + (u'a' - u'A') : unit), letter ? 0x20 : 0);
    } else {
      break;  // from here on only the general comparison can tell
    }
  }
  std::memset(plain_lower_ + plain_length_, 0, 8);
  std::memset(plain_case_ + plain_length_, 0, 8);
  return true;
}

[[gnu::always_inline]] inline bool KeyFacts::SurelyNoNews(const char* at, const char* end) const {
  std::size_t room = static_cast<std::size_t>(end - at);
  std::size_t length = plain_length_ < room ? plain_length_ : room;
  // Eight bytes at a time while they match, then byte by byte.
  std::size_t matched = 0;
  for (; matched + 8 <= length; matched += 8) {
    std::uint64_t line = 0;
    std::uint64_t case_bits = 0;
    std::uint64_t want = 0;
    std::memcpy(&line, at + matched, 8);
    std::memcpy(&case_bits, plain_case_ + matched, 8);
    std::memcpy(&want, plain_lower_ + matched, 8);
    if (((line | case_bits) ^ want) != 0) {
      break;
    }
  }
  while (matched < length &&
         static_cast<char>(at[matched] | plain_case_[matched]) == plain_lower_[matched]) {
    ++matched;
  }
  if (matched == length) {
    return false;  // a key of the probe's path, or the line needs more bytes
  }
  char c = at[matched];
  if (plain_lower_[matched] == '\\') {
    // The line's component goes on where the probe's ends: a different
    // component if the byte is plain; after one backslash, an escape.
    if ((matched > 0 && plain_lower_[matched - 1] == '\\') || !IsPlainByte(c)) {
      return false;
    }
  } else if (!IsPlainByte(c)) {
    // Within a component, a separator or the closing bracket ends the line's
    // component early; at its start they make an empty one, which counts as
    // none at all.
    bool separator = room - matched >= 2 && c == '\\' && at[matched + 1] == '\\';
    if ((c != ']' && !separator) || plain_start_[matched] == matched) {
      return false;
    }
  }
  // The line's component number plain_component_[matched] differs from the
  // probe's: the line tells at most that the keys before it exist, and
  // whether that component is Wow6432Node.
  const char* component = at + plain_start_[matched];
  static constexpr char kNode[] = "wow6432node";
  bool node = end - component > 11 && (component[0] | 0x20) == 'w';
  for (int i = 1; i < 11 && node; ++i) {
    char byte = component[i];
    node = (byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte | 0x20) : byte) == kNode[i];
  }
  node = node && (component[11] == ']' || component[11] == '\\');
  return NoNews(plain_component_[matched], node);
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

bool KeyFacts::TakeBody(const char* bytes, const char* bytes_end, std::size_t components,
                        const KeyPath& probe) {
  std::size_t count = static_cast<std::size_t>(bytes_end - bytes);
  if (count == 0) {
    return true;
  }
  if (components < link_at_ && !link_body_.Append(bytes, count)) {
    return false;
  }
  return components != probe.Components() || values_.Append(bytes, count);
}

void KeyFacts::EndBody(std::size_t components) {
  if (components < link_at_) {
    ReadLink(link_body_.Bytes(), link_body_.Bytes() + link_body_.Size(), components);
  }
  link_body_.Clear();
}

KeyFacts::Scanned KeyFacts::Scan(RegistryStream* stream, std::uint64_t sections,
                                 const KeyPath& probe) {
  std::size_t flags = probe.Components() + 1;
  auto* wow64_node = static_cast<bool*>(ReallocateMemory(wow64_node_, flags));
  if (wow64_node == nullptr || !PreparePlainProbe(probe)) {
    if (wow64_node != nullptr) {
      wow64_node_ = wow64_node;
    }
    return Scanned::kNoMemory;
  }
  wow64_node_ = wow64_node;
  std::memset(wow64_node_, 0, flags);
  deepest_existing_ = 0;
  link_at_ = kNoLink;
  link_readable_ = false;
  values_.Clear();
  link_body_.Clear();
  // A pass right after the lines before the sections finds them in the window.
  if ((stream->OffsetOf(stream->Begin()) != sections || stream->LineStartLost()) &&
      !stream->Restart(sections)) {
    return Scanned::kUnreadable;
  }

  // Only section lines matter: jump from one '[' that starts a line (after
  // blanks) to the next; the lines in between are a section's body. Places
  // are file offsets, as the window moves.
  std::uint64_t position = sections;
  bool in_body = false;
  std::size_t body_components = 0;
  std::uint64_t body_from = 0;
  std::uint64_t line_from = sections;  // the last line start seen
  std::uint64_t newline_from = 0;      // where a long section line's end is looked for
  // Where an offset lies in the window; dropped bytes count as its start.
  auto at_offset = [stream](std::uint64_t offset) {
    const char* begin = stream->Begin();
    std::uint64_t base = stream->OffsetOf(begin);
    return offset < base ? begin : begin + (offset - base);
  };
  for (;;) {
    const char* begin = stream->Begin();
    const char* end = stream->End();
    const char* at = at_offset(position);
    const void* found =
        at < end ? std::memchr(at, '[', static_cast<std::size_t>(end - at)) : nullptr;
    if (found == nullptr) {
      // Read on, keeping the last line: a section line may start there.
      const char* take_to = end;
      if (in_body) {
        // Blanks that start a line wait: a bracket after them would make
        // them part of a section line.
        const char* body_rest = at_offset(body_from);
        const char* blanks = end;
        while (blanks > body_rest && (blanks[-1] == ' ' || blanks[-1] == '\t')) {
          --blanks;
        }
        if (blanks < end && (blanks > begin ? blanks[-1] == '\n' : !stream->LineStartLost())) {
          take_to = blanks;
        }
        if (!TakeBody(body_rest, take_to, body_components, probe)) {
          return Scanned::kNoMemory;
        }
      }
      body_from = stream->OffsetOf(take_to);
      position = stream->OffsetOf(end);
      // Only bytes not looked at before, so that a long line costs one look.
      const void* newline =
          at < end ? memrchr(at, '\n', static_cast<std::size_t>(end - at)) : nullptr;
      if (newline != nullptr) {
        line_from = stream->OffsetOf(static_cast<const char*>(newline) + 1);
        stream->FoundLineStart();
      }
      RegistryStream::Read read = stream->ReadOn(at_offset(line_from));
      if (read == RegistryStream::Read::kFailed) {
        return Scanned::kUnreadable;
      }
      if (read == RegistryStream::Read::kEnd) {
        break;
      }
      continue;
    }
    const char* bracket = static_cast<const char*>(found);
    const char* start = bracket;
    while (start > begin && (start[-1] == ' ' || start[-1] == '\t')) {
      --start;
    }
    bool line_start = start > begin ? start[-1] == '\n' : !stream->LineStartLost();
    if (!line_start) {
      position = stream->OffsetOf(bracket + 1);
      continue;
    }
    line_from = stream->OffsetOf(start);
    // Any section line, well formed or not, ends the body before it.
    if (in_body) {
      // Blanks before the bracket may have gone with the body already.
      const char* body_rest = at_offset(body_from);
      if (body_rest < start && !TakeBody(body_rest, start, body_components, probe)) {
        return Scanned::kNoMemory;
      }
      EndBody(body_components);
      in_body = false;
    }
    // Most section lines differ from the probe early: those need no line end.
    if (quick_reject_ && SurelyNoNews(bracket + 1, end)) {
      position = stream->OffsetOf(bracket + 1);
      continue;
    }
    const char* look_from = at_offset(newline_from) > bracket ? at_offset(newline_from) : bracket;
    const void* newline = std::memchr(look_from, '\n', static_cast<std::size_t>(end - look_from));
    const char* line_end = static_cast<const char*>(newline);
    if (line_end == nullptr) {
      // The section line goes on past the window: read on from its start.
      position = stream->OffsetOf(start);
      newline_from = stream->OffsetOf(end);
      RegistryStream::Read read = stream->ReadOn(start);
      if (read == RegistryStream::Read::kFailed) {
        return Scanned::kUnreadable;
      }
      if (stream->LineStartLost()) {
        continue;  // longer than any key's name: a malformed line
      }
      if (read == RegistryStream::Read::kMore) {
        continue;
      }
      // The line ends the file.
      begin = stream->Begin();
      end = stream->End();
      bracket =
          static_cast<const char*>(std::memchr(begin, '[', static_cast<std::size_t>(end - begin)));
      start = begin;
      line_end = end;
    }
    position = stream->OffsetOf(bracket + 1);
    Placement place = Place(bracket + 1, line_end, probe);
    if (!place.closed) {
      continue;
    }
    if (place.common > deepest_existing_) {
      deepest_existing_ = place.common;
    }
    if (place.equal) {
      in_body = true;
      body_components = place.common;
      body_from = stream->OffsetOf(line_end < end ? line_end + 1 : end);
      position = body_from;
    } else if (place.wow64_next) {
      wow64_node_[place.common] = true;
    }
  }
  if (in_body) {
    if (!TakeBody(at_offset(body_from), stream->End(), body_components, probe)) {
      return Scanned::kNoMemory;
    }
    EndBody(body_components);
  }
  // A Wow6432Node subkey on the probe's own path shows as a key of the path.
  for (std::size_t i = 0; i < probe.Components(); ++i) {
    if (probe.ComponentIs(i, kWow64Node) && Exists(i + 1)) {
      wow64_node_[i] = true;
    }
  }
  return Scanned::kDone;
}

}  // namespace installstats::wine_prefix
