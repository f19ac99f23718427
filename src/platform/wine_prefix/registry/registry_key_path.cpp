#include "platform/wine_prefix/registry/registry_key_path.h"

#include <cstdint>
#include <string>

#include "platform/wine_prefix/registry/registry_units.h"

namespace installstats::wine_prefix {

bool KeyPath::Assign(const char16_t* text, std::size_t count) {
  // Room first, as Append takes it, so that lack of memory changes nothing.
  if (count > SIZE_MAX / 4 || !units_.Reserve(1 + count)) {
    return false;
  }
  units_.Clear();
  components_ = 0;
  return Append(text, count);
}

bool KeyPath::Append(const char16_t* text, std::size_t count) {
  // At most one separator per unit of text, and one before it.
  std::size_t length = units_.Size();
  if (count > SIZE_MAX / 4 - length || !units_.Reserve(length + 1 + count)) {
    return false;
  }
  char16_t* units = units_.Data();
  bool in_component = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] == u'\\') {
      in_component = false;
      continue;
    }
    if (!in_component) {
      if (length != 0) {
        units[length++] = u'\\';
      }
      ++components_;
      in_component = true;
    }
    units[length++] = FoldUnit(text[i]);
  }
  return units_.Resize(length);
}

std::size_t KeyPath::ComponentStart(std::size_t index) const {
  const char16_t* units = Units();
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < index; ++seen) {
    while (units[at] != u'\\') {
      ++at;
    }
    ++at;
  }
  return at;
}

std::size_t KeyPath::ComponentLength(std::size_t index) const {
  const char16_t* units = Units();
  std::size_t start = ComponentStart(index);
  std::size_t end = start;
  while (end < Length() && units[end] != u'\\') {
    ++end;
  }
  return end - start;
}

bool KeyPath::ComponentIs(std::size_t index, const char16_t* name) const {
  if (index >= components_) {
    return false;
  }
  std::size_t length = ComponentLength(index);
  return std::char_traits<char16_t>::length(name) == length &&
         std::char_traits<char16_t>::compare(Units() + ComponentStart(index), name, length) == 0;
}

}  // namespace installstats::wine_prefix
