// How a byte opens a UTF-8 sequence under Wine's rules, shared by the INI
// decoder (bytes that come in pieces) and the host name reader (whole names).
// Only C2-DF, E0-EF and F0-F4 are leads; each limits its second byte so that
// overlong forms, surrogates and code points beyond U+10FFFF are refused.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_UTF8_LEAD_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_UTF8_LEAD_H

#include <cstdint>

namespace installstats::wine_prefix {

struct Utf8Lead {
  // The continuation bytes that follow the lead; 0 when the byte is no lead.
  std::uint8_t continuations = 0;
  // The code point bits the lead carries.
  std::uint8_t value_bits = 0;
  // The range the second byte must lie in.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;

  constexpr bool AcceptsSecond(std::uint8_t byte) const {
    return byte >= second_low && byte <= second_high;
  }
};

constexpr bool IsUtf8Continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// For a byte of 0x80 or above (ASCII bytes stand for themselves).
constexpr Utf8Lead ClassifyUtf8Lead(std::uint8_t byte) {
  Utf8Lead lead;
  if (byte >= 0xC2 && byte <= 0xDF) {
    lead.continuations = 1;
    lead.value_bits = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    lead.continuations = 2;
    lead.value_bits = byte & 0x0F;
    if (byte == 0xE0) {
      lead.second_low = 0xA0;
    } else if (byte == 0xED) {
      lead.second_high = 0x9F;
    }
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    lead.continuations = 3;
    lead.value_bits = byte & 0x07;
    if (byte == 0xF0) {
      lead.second_low = 0x90;
    } else if (byte == 0xF4) {
      lead.second_high = 0x8F;
    }
  }
  return lead;
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_UTF8_LEAD_H
