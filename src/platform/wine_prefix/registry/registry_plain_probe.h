// A quick first look at section lines: the key path as the plain ASCII
// bytes that a section line has for it, "software\\\\vendor", so that
// most lines can be judged on their first bytes, without decoding them.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_PLAIN_PROBE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_PLAIN_PROBE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/registry/registry_key_path.h"

namespace installstats::wine_prefix {

class PlainProbe {
 public:
  // A line's plain bytes differ from the path's in component component,
  // which is (or not) Wow6432Node; undecided when the line's key may be one
  // of the path's own, or its bytes need decoding to tell.
  struct Verdict {
    bool decided;
    std::size_t component;
    bool wow64_node;
  };

  PlainProbe() = default;
  PlainProbe(const PlainProbe&) = delete;
  PlainProbe& operator=(const PlainProbe&) = delete;
  ~PlainProbe();

  // Takes the path as far as it is plain ASCII. False on lack of memory.
  [[nodiscard]] bool Prepare(const KeyPath& path);
  // Judges the section line whose name starts at at (just after '['). It
  // runs for every section line of the file: defined below, to be inlined.
  Verdict Judge(const char* at, const char* end) const;

  // A byte that stands for itself in a section line.
  static bool IsPlainByte(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != ']'; }

 private:
  // Per byte: in lower case; 0x20 for a letter (either case matches); the
  // component it belongs to (a separator: the one before it); where that
  // component starts. One allocation holds all four.
  void* block_ = nullptr;
  char* lower_ = nullptr;
  char* case_bit_ = nullptr;
  std::uint32_t* component_ = nullptr;
  std::uint32_t* component_start_ = nullptr;
  std::size_t length_ = 0;
};

[[gnu::always_inline]] inline PlainProbe::Verdict PlainProbe::Judge(const char* at,
                                                                    const char* end) const {
  std::size_t room = static_cast<std::size_t>(end - at);
  std::size_t length = length_ < room ? length_ : room;
  // Eight bytes at a time while they match, then byte by byte.
  std::size_t matched = 0;
  for (; matched + 8 <= length; matched += 8) {
    std::uint64_t line = 0;
    std::uint64_t case_bits = 0;
    std::uint64_t want = 0;
    std::memcpy(&line, at + matched, 8);
    std::memcpy(&case_bits, case_bit_ + matched, 8);
    std::memcpy(&want, lower_ + matched, 8);
    if (((line | case_bits) ^ want) != 0) {
      break;
    }
  }
  while (matched < length &&
         static_cast<char>(at[matched] | case_bit_[matched]) == lower_[matched]) {
    ++matched;
  }
  if (matched == length) {
    return Verdict{false, 0, false};  // a key of the path's, or more bytes are needed
  }
  char c = at[matched];
  if (lower_[matched] == '\\') {
    // The line's component goes on where the probe's ends: a different
    // component if the byte is plain; after one backslash, an escape.
    if ((matched > 0 && lower_[matched - 1] == '\\') || !IsPlainByte(c)) {
      return Verdict{false, 0, false};
    }
  } else if (!IsPlainByte(c)) {
    // Within a component, a separator or the closing bracket ends the line's
    // component early; at its start they make an empty one, which counts as
    // none at all.
    bool separator = room - matched >= 2 && c == '\\' && at[matched + 1] == '\\';
    if ((c != ']' && !separator) || component_start_[matched] == matched) {
      return Verdict{false, 0, false};
    }
  }
  // The line's component number component_[matched] differs from the
  // probe's: the line tells at most that the keys before it exist, and
  // whether that component is Wow6432Node.
  // Each plain byte stays one unit of the name, so the first plain byte that
  // differs from Wow6432Node's tells; an escape before it may decode to a
  // letter of the name, and a byte that is not ASCII may be dropped as
  // ill-formed, so either leaves the line to the general comparison.
  static constexpr char kNode[] = "wow6432node";
  constexpr std::size_t kNodeLength = sizeof(kNode) - 1;
  const char* component = at + component_start_[matched];
  bool node = true;
  for (std::size_t i = 0; i <= kNodeLength && node; ++i) {
    if (component + i >= end) {
      return Verdict{false, 0, false};  // too few bytes yet to tell
    }
    char byte = component[i];
    bool component_ends = byte == ']';
    if (byte == '\\') {
      if (component + i + 1 >= end || component[i + 1] != '\\') {
        return Verdict{false, 0, false};
      }
      component_ends = true;
    }
    if (component_ends) {
      node = i == kNodeLength;
      break;
    }
    if (!IsPlainByte(byte)) {
      return Verdict{false, 0, false};
    }
    node = i < kNodeLength &&
           (byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte | 0x20) : byte) == kNode[i];
  }
  return Verdict{true, component_[matched], node};
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_PLAIN_PROBE_H
