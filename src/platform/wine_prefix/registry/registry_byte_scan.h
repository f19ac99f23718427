// The three searches that the pass over system.reg spends its time in, over
// bytes already in memory. A fresh prefix's file holds about 9,000 sections
// in 1.7 MB, and the pass must stay within a few times one read of it: a
// loop that looks at one byte at a time made the pass five times slower
// than those below, which look at 16 bytes at a time where SSE2 is there.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_BYTE_SCAN_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_BYTE_SCAN_H

#include <cstddef>

namespace installstats::wine_prefix {

// The first byte in [at, end) that is a or b, or end when there is none.
const char* FindEither(const char* at, const char* end, char a, char b);

// The first byte in [at, end) that does not stand for itself in a key name
// (see IsPlainNameByte), or end when there is none.
const char* SkipPlainNameBytes(const char* at, const char* end);

// How many bytes a and b have in common at their starts, up to count.
std::size_t MatchingLength(const char* a, const char* b, std::size_t count);

// Printable ASCII but for the backslash (separators, escapes) and the
// closing bracket.
inline bool IsPlainNameByte(char c) {
  return c >= 0x20 && c < 0x7F && c != '\\' && c != ']';
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_BYTE_SCAN_H
