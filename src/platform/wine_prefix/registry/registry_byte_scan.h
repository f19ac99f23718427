// The three searches that the pass over system.reg spends its time in, over
// bytes already in memory. A fresh prefix's file holds about 9,000 sections
// in 1.7 MB, and the pass must stay within a few times one read of it: a
// loop that looks at one byte at a time made the pass five times slower
// than those below, which look at 16 bytes at a time where SSE2 is there.
// They are inline, and so bench/native times the very search the pass makes.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_BYTE_SCAN_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_BYTE_SCAN_H

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace installstats::wine_prefix {

// Printable ASCII but for the backslash (separators, escapes) and the
// closing bracket.
inline bool IsPlainNameByte(char c) {
  return c >= 0x20 && c < 0x7F && c != '\\' && c != ']';
}

#if defined(__SSE2__)
namespace byte_scan {

inline constexpr std::size_t kBlock = 16;

inline __m128i Load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The index of the first byte whose mask bit is set; mask is not zero.
inline std::size_t FirstSet(int mask) {
  return static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
}

}  // namespace byte_scan
#endif

// The first byte in [at, end) that is byte, or that is first followed by
// second (or by the end), or end when there is none.
inline const char* FindByteOrPair(const char* at, const char* end, char byte, char first,
                                  char second) {
#if defined(__SSE2__)
  using namespace byte_scan;
  const __m128i bytes_wanted = _mm_set1_epi8(byte);
  const __m128i firsts = _mm_set1_epi8(first);
  const __m128i seconds = _mm_set1_epi8(second);
  // Each block is looked at with the byte after it, for the pairs.
  for (; static_cast<std::size_t>(end - at) > kBlock; at += kBlock) {
    __m128i here = Load(at);
    __m128i pair =
        _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(Load(at + 1), seconds));
    int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, bytes_wanted), pair));
    if (found != 0) {
      return at + FirstSet(found);
    }
  }
#endif
  for (; at < end; ++at) {
    if (*at == byte || (*at == first && (at + 1 == end || at[1] == second))) {
      return at;
    }
  }
  return end;
}

// The first byte in [at, end) that does not stand for itself in a key name
// (see IsPlainNameByte), or end when there is none.
inline const char* SkipPlainNameBytes(const char* at, const char* end) {
#if defined(__SSE2__)
  using namespace byte_scan;
  // Bytes from 0x80 on compare as negative, so below 0x20 catches them too.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i bracket = _mm_set1_epi8(']');
  for (; static_cast<std::size_t>(end - at) >= kBlock; at += kBlock) {
    __m128i bytes = Load(at);
    __m128i other = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, del)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, bracket)));
    int found = _mm_movemask_epi8(other);
    if (found != 0) {
      return at + FirstSet(found);
    }
  }
#endif
  while (at < end && IsPlainNameByte(*at)) {
    ++at;
  }
  return at;
}

// How many bytes a and b have in common at their starts, up to count.
inline std::size_t MatchingLength(const char* a, const char* b, std::size_t count) {
  std::size_t same = 0;
#if defined(__SSE2__)
  using namespace byte_scan;
  for (; count - same >= kBlock; same += kBlock) {
    int differ = ~_mm_movemask_epi8(_mm_cmpeq_epi8(Load(a + same), Load(b + same))) & 0xFFFF;
    if (differ != 0) {
      return same + FirstSet(differ);
    }
  }
#endif
  while (same < count && a[same] == b[same]) {
    ++same;
  }
  return same;
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_BYTE_SCAN_H
