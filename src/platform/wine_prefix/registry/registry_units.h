// Single units of a registry file's text: letter case as Wine compares key
// and value names, and hex digits as its loader reads them.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_UNITS_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_UNITS_H

#include <array>
#include <cstddef>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/text.h"

namespace installstats::wine_prefix {

// A unit folded as Wine compares names; plain ASCII, nearly every unit of a
// file, is folded without the search of Wine's table.
inline char16_t FoldUnit(char16_t unit) {
  return unit < 0x80 ? AsciiUpper(unit) : UpcaseUnit(unit);
}

// Each byte's value as a hex digit of either case, or -1: a table, as the
// pass reads every hex item of the file.
inline constexpr std::array<signed char, 256> kHexDigits = [] {
  std::array<signed char, 256> digits{};
  for (std::size_t at = 0; at < digits.size(); ++at) {
    int c = static_cast<int>(at);
    digits[at] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                        : static_cast<signed char>(-1);
  }
  return digits;
}();

// The value of a hex digit of either case, or -1 for any other character.
inline int HexValue(char c) {
  return kHexDigits[static_cast<unsigned char>(c)];
}

// Past the blanks Wine's loader skips before a line, around '=' and between
// hex items: C's isspace but for the newline, which ends a line.
inline const char* SkipSpaces(const char* at, const char* end) {
  while (at < end && (*at == ' ' || *at == '\t' || *at == '\v' || *at == '\f' || *at == '\r')) {
    ++at;
  }
  return at;
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_UNITS_H
