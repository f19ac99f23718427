// UTF-8 as Wine decodes it, for host file names, INI files and the quoted
// texts of registry files alike. Only C2-DF, E0-EF and F0-F4 open a sequence;
// each limits its second byte so that overlong forms, surrogates and code
// points beyond U+10FFFF are refused.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_UTF8_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_UTF8_H

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {

// What replaces a malformed sequence where the reader keeps one.
inline constexpr char16_t kReplacementUnit = 0xFFFD;

struct Utf8Sequence {
  enum class Kind : std::uint8_t {
    kPoint,      // a whole sequence: point holds its code point
    kMalformed,  // no code point: length bytes form the malformed part
    kCutShort,   // the bytes run out inside a sequence that may go on
  };
  Kind kind = Kind::kMalformed;
  // The bytes the sequence spans. A malformed one spans its lead and the
  // continuation bytes that fitted, and a second byte that is a continuation
  // byte out of the lead's range as well; decoding goes on after them.
  std::uint8_t length = 1;
  char32_t point = 0;
};

// The sequence that begins at at; at < end, and no byte at or beyond end is
// read.
Utf8Sequence DecodeUtf8(const std::uint8_t* at, const std::uint8_t* end);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_UTF8_H
