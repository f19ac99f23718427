#include "platform/wine_prefix/registry/registry_key_facts.h"

#include <cstring>

#include "memory/allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/registry/registry_section_line.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kWow64Node[] = u"WOW6432NODE";
constexpr char16_t kMachineRoot[] = u"\\REGISTRY\\MACHINE";
constexpr std::uint32_t kTypeLink = 6;
constexpr std::uint32_t kLargestLink = 2048;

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

KeyFacts::~KeyFacts() {
  ReleaseMemory(wow64_node_);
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
    if (UpcaseUnit(units[i]) != kMachineRoot[i]) {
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
  if (wow64_node == nullptr || !plain_.Prepare(probe)) {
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
    KnownKeys known{deepest_existing_, wow64_node_};
    PlainProbe::Verdict verdict =
        quick_reject_ ? plain_.Judge(bracket + 1, end) : PlainProbe::Verdict{false, 0, false};
    if (verdict.decided && known.Knows(verdict.component, verdict.wow64_node)) {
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
    SectionPlace place = PlaceSectionLine(bracket + 1, line_end, probe, known);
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
