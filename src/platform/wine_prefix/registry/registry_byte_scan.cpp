#include "platform/wine_prefix/registry/registry_byte_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace installstats::wine_prefix {

#if defined(__SSE2__)
namespace {

constexpr std::size_t kBlock = 16;

// The index of the first byte whose mask bit is set; mask is not zero.
std::size_t FirstSet(int mask) {
  return static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
}

}  // namespace
#endif

const char* FindEither(const char* at, const char* end, char a, char b) {
#if defined(__SSE2__)
  const __m128i as = _mm_set1_epi8(a);
  const __m128i bs = _mm_set1_epi8(b);
  for (; static_cast<std::size_t>(end - at) >= kBlock; at += kBlock) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, as), _mm_cmpeq_epi8(bytes, bs)));
    if (found != 0) {
      return at + FirstSet(found);
    }
  }
#endif
  while (at < end && *at != a && *at != b) {
    ++at;
  }
  return at;
}

const char* SkipPlainNameBytes(const char* at, const char* end) {
#if defined(__SSE2__)
  // Bytes from 0x80 on compare as negative, so below 0x20 catches them too.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i bracket = _mm_set1_epi8(']');
  for (; static_cast<std::size_t>(end - at) >= kBlock; at += kBlock) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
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

std::size_t MatchingLength(const char* a, const char* b, std::size_t count) {
  std::size_t same = 0;
#if defined(__SSE2__)
  for (; count - same >= kBlock; same += kBlock) {
    __m128i mine = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + same));
    __m128i theirs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + same));
    int differ = ~_mm_movemask_epi8(_mm_cmpeq_epi8(mine, theirs)) & 0xFFFF;
    if (differ != 0) {
      return same + static_cast<std::size_t>(FirstSet(differ));
    }
  }
#endif
  while (same < count && a[same] == b[same]) {
    ++same;
  }
  return same;
}

}  // namespace installstats::wine_prefix
