// The key name of a section line, "[Software\\\\Vendor\\\\Key] 1700000000":
// decoded unit by unit (see registry_escapes.h) and folded for comparison
// (see name_case.h). Any decoded backslash separates components; runs of
// them count as one, and leading and trailing ones name no component.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H

#include <cstddef>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_byte_scan.h"
#include "platform/wine_prefix/registry/registry_escapes.h"

namespace installstats::wine_prefix {

// The units of a section's name after its plain start, from the first byte
// that needs decoding on, up to the unescaped ']' within one line.
class SectionNameRest {
 public:
  SectionNameRest(const char* at, const char* end) : text_(at, end, ']') {}
  // The next unit, folded; false at the closing ']' (Closed() is then true)
  // or at the end of the bytes.
  bool Next(char16_t* unit);
  bool Closed() const { return text_.Closed(); }

 private:
  EscapedText text_;
};

// Reads the name of a section line from at (just after its '[', or just
// after a component of it) up to end (the line's end), handing it to sink:
// sink.Plain(bytes, count) for each run of bytes that stand for themselves
// (see IsPlainNameByte; not yet folded), sink.Unit(folded unit) for each
// unit decoded after them, and sink.EndComponent(plain_end) after each
// component, where plain_end is the offset from at of the byte after the
// component when every byte up to it stood for itself, else kDecoded.
// Returns whether the name closed.
inline constexpr std::size_t kDecoded = static_cast<std::size_t>(-1);

template <typename Sink>
bool ReadSectionName(const char* at, const char* end, Sink& sink) {
  const char* start = at;
  bool in_component = false;
  // Most names are plain ASCII with doubled backslashes between components:
  // those bytes go to the sink a run at a time, the rest through
  // SectionNameRest.
  while (at < end) {
    const char* run = at;
    at = SkipPlainNameBytes(at, end);
    if (at != run) {
      sink.Plain(run, static_cast<std::size_t>(at - run));
      in_component = true;
    }
    if (at == end) {
      break;
    }
    if (*at == ']') {
      if (in_component) {
        sink.EndComponent(static_cast<std::size_t>(at - start));
      }
      return true;
    }
    if (*at != '\\' || end - at < 2 || at[1] != '\\') {
      break;
    }
    if (in_component) {
      sink.EndComponent(static_cast<std::size_t>(at - start));
      in_component = false;
    }
    at += 2;
  }
  SectionNameRest rest(at, end);
  char16_t unit = 0;
  while (rest.Next(&unit)) {
    if (unit != u'\\') {
      sink.Unit(unit);
      in_component = true;
    } else if (in_component) {
      sink.EndComponent(kDecoded);
      in_component = false;
    }
  }
  if (in_component) {
    sink.EndComponent(kDecoded);
  }
  return rest.Closed();
}

// A sink that writes the units as a path: components joined by one
// backslash, into room for end - at units.
struct SectionPath {
  char16_t* units;
  std::size_t length = 0;
  bool in_component = false;

  void Unit(char16_t unit) {
    if (!in_component && length != 0) {
      units[length++] = u'\\';
    }
    in_component = true;
    units[length++] = unit;
  }
  void Plain(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      Unit(AsciiUpper(static_cast<char16_t>(bytes[i])));
    }
  }
  void EndComponent(std::size_t) { in_component = false; }
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H
