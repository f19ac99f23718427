// Letter case as Wine compares file names: unit by unit, through a table of
// one-to-one upper/lower case pairs of the Basic Multilingual Plane. Letters
// whose case mapping is not such a pair (final sigma, dotless i, the Kelvin
// sign, title-case digraphs) and everything beyond the BMP match only
// themselves.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_WINDOWS_PATH_CASE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_WINDOWS_PATH_CASE_H

namespace installstats::wine_prefix {

// The upper-case partner of unit, or unit itself when it has none.
char16_t UpcaseUnit(char16_t unit);

inline bool UnitsMatchIgnoringCase(char16_t a, char16_t b) {
  return a == b || UpcaseUnit(a) == UpcaseUnit(b);
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_WINDOWS_PATH_CASE_H
