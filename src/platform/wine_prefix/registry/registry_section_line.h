// The key name of a section line, "[Software\\\\Vendor\\\\Key] 1700000000":
// decoded unit by unit (see registry_escapes.h) and folded for comparison
// (see name_case.h). Any decoded backslash separates components; runs of
// them count as one, and leading and trailing ones name no component.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H

#include <cstddef>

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
// after a component of it) up to end (the line's end), handing its units to
// sink: sink.Unit(folded unit) for each unit of a component and
// sink.EndComponent(plain_end) after each component, where plain_end is the
// offset from at of the byte after the component when every byte up to it
// stood for itself, else kDecoded. Returns whether the name closed.
inline constexpr std::size_t kDecoded = static_cast<std::size_t>(-1);

template <typename Sink>
bool ReadSectionName(const char* at, const char* end, Sink& sink) {
  const char* start = at;
  bool in_component = false;
  // Most names are plain ASCII with doubled backslashes between components:
  // those bytes are read here directly, the rest through SectionNameRest.
  while (at < end) {
    char c = *at;
    if (c == ']') {
      if (in_component) {
        sink.EndComponent(static_cast<std::size_t>(at - start));
      }
      return true;
    }
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      sink.Unit(c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 0x20) : static_cast<char16_t>(c));
      in_component = true;
      ++at;
    } else if (c == '\\' && end - at >= 2 && at[1] == '\\') {
      if (in_component) {
        sink.EndComponent(static_cast<std::size_t>(at - start));
        in_component = false;
      }
      at += 2;
    } else {
      break;
    }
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
  void EndComponent(std::size_t) { in_component = false; }
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H
