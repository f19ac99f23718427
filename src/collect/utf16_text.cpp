#include "collect/utf16_text.h"

#include <string>

namespace installstats {

std::size_t LengthUpToNul(const char16_t* units, std::size_t max_units) {
  const char16_t* nul = std::char_traits<char16_t>::find(units, max_units, u'\0');
  return nul != nullptr ? static_cast<std::size_t>(nul - units) : max_units;
}

bool Utf16Text::Append(const char16_t* units, std::size_t count) {
  return units_.AppendTerminated(units, count);
}

}  // namespace installstats
