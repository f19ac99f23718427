// The key name of a section line, "[Software\\\\Vendor\\\\Key] 1700000000":
// decoded unit by unit (see registry_escapes.h) and folded for comparison
// (see name_case.h). Any decoded backslash separates components; runs of
// them count as one, and leading and trailing ones name no component.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H

#include <cstddef>

#include "platform/wine_prefix/registry/registry_escapes.h"

namespace installstats::wine_prefix {

// The folded units of a section's name, from just after its '[' up to the
// unescaped ']' within one line.
class SectionName {
 public:
  SectionName(const char* at, const char* end) : at_(at), end_(end), escaped_(at, at, ']') {}

  // The next unit, folded; false at the closing ']' (Closed() is then true)
  // or at the end of the bytes.
  bool Next(char16_t* unit);
  bool Closed() const { return closed_; }

 private:
  const char* at_;
  const char* end_;
  EscapedText escaped_;
  bool escaped_text_ = false;
  bool closed_ = false;
};

// Calls visit(length) at the end of each component of the name whose units
// are written to path (folded, components joined by one backslash); path
// has room for end - at units. Returns whether the name closed.
template <typename Visit>
bool ReadSectionName(const char* at, const char* end, char16_t* path, std::size_t* length,
                     Visit visit) {
  SectionName name(at, end);
  std::size_t count = 0;
  bool in_component = false;
  char16_t unit = 0;
  while (name.Next(&unit)) {
    if (unit == u'\\') {
      if (in_component) {
        visit(count);
        in_component = false;
      }
      continue;
    }
    if (!in_component && count != 0) {
      path[count++] = u'\\';
    }
    in_component = true;
    path[count++] = unit;
  }
  if (in_component) {
    visit(count);
  }
  *length = count;
  return name.Closed();
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SECTION_LINE_H
