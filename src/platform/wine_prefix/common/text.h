// Small text rules that the stand-in's modules share: ASCII letter case,
// UTF-16 surrogate pairs, the blanks and line ends of a file's bytes, and
// the name of the registry's 32-bit view.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_TEXT_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_TEXT_H

#include <cstddef>
#include <cstring>

namespace installstats::wine_prefix {

// ASCII letters only: the rules that use these ignore every other letter's
// case (name_case.h has Wine's full table).
constexpr char16_t AsciiUpper(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}
constexpr bool IsAsciiLetter(char16_t unit) {
  return AsciiUpper(unit) >= u'A' && AsciiUpper(unit) <= u'Z';
}

constexpr bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The code point of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
         (static_cast<char32_t>(low) - 0xDC00);
}
// The two units of a code point from U+10000 to U+10FFFF.
constexpr char16_t HighSurrogateOf(char32_t point) {
  return static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t point) {
  return static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
}

// The end of the line that starts at at: its '\n', or end.
inline const char* LineEnd(const char* at, const char* end) {
  const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return newline != nullptr ? static_cast<const char*>(newline) : end;
}
// The first byte from at on that is no space or tab, or end.
constexpr const char* SkipBlanks(const char* at, const char* end) {
  while (at < end && (*at == ' ' || *at == '\t')) {
    ++at;
  }
  return at;
}

// The key that holds the 32-bit view of a 64-bit registry, folded to upper
// case as key names are compared.
inline constexpr char16_t kWow6432NodeFolded[] = u"WOW6432NODE";

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_TEXT_H
