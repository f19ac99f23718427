// Letter case as Wine compares names, in registry keys and values and in file
// names alike: unit by unit, through a table of one-to-one upper/lower case
// pairs of the Basic Multilingual Plane (1163 units). Letters whose case
// mapping is not such a pair (long s, dotless i, final sigma, the micro and
// Kelvin signs, title-case digraphs) and everything beyond the BMP match only
// themselves. The table was read off Wine: a registry key filled with a value
// named by every unit, and file lookups, agree on it.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_NAME_CASE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_NAME_CASE_H

namespace installstats::wine_prefix {

// The upper-case partner of unit, or unit itself when it has none.
char16_t UpcaseUnit(char16_t unit);

inline bool UnitsMatchIgnoringCase(char16_t a, char16_t b) {
  return a == b || UpcaseUnit(a) == UpcaseUnit(b);
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_NAME_CASE_H
