// The quoted texts of a registry file: key names between [ and ], value names
// and strings between quotes. The file is UTF-8; Wine writes every unit
// outside printable ASCII as an escape: \\ \" \a \b \t \n \v \f \r \e, octal
// \0 to \377 (up to three digits) and \x followed by up to four hex digits.
// Any other escaped character stands for itself. Inline, as the pass
// decodes section names unit by unit in its innermost loop.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/common/utf8.h"
#include "platform/wine_prefix/registry/registry_units.h"

namespace installstats::wine_prefix {

// Reads the UTF-16 units of one text, from just after its opening character
// up to the unescaped closing one.
class EscapedText {
 public:
  EscapedText(const char* at, const char* end, char closing)
      : at_(at), end_(end), closing_(closing) {}

  // Sets *unit to the next unit and returns true; false at the closing
  // character (then Closed() is true and Position() is just after it) or at
  // the end of the bytes. Printable ASCII, nearly every byte of a file,
  // stands for itself and is taken here.
  bool Next(char16_t* unit) {
    if (!closed_ && pending_low_surrogate_ == 0 && at_ < end_ && *at_ >= 0x20 && *at_ < 0x7F &&
        *at_ != '\\' && *at_ != closing_) {
      *unit = static_cast<char16_t>(*at_++);
      return true;
    }
    return NextDecoded(unit);
  }

  bool Closed() const { return closed_; }
  // Whether Position() is where a unit begins, with the text still open.
  bool AtUnit() const { return !closed_ && pending_low_surrogate_ == 0; }
  const char* Position() const { return at_; }

 private:
  bool NextDecoded(char16_t* unit);
  // The unit of the escape whose backslash is at at_.
  bool NextEscaped(char16_t* unit);
  // Up to most digits of base (8 or 16) from at_, as a unit.
  char16_t NextNumber(unsigned base, int most);
  // Decodes the UTF-8 sequence at at_ (not at end_); false, skipping it,
  // when it is malformed.
  bool NextCodePoint(char32_t* code_point);

  const char* at_;
  const char* end_;
  char closing_;
  char16_t pending_low_surrogate_ = 0;
  bool closed_ = false;
};

inline bool EscapedText::NextCodePoint(char32_t* code_point) {
  // Wine's loader keeps the three bytes of a UTF-16 surrogate (ED A0 80 to
  // ED BF BF) as that unit, so a CESU-8 pair gives the pair of units.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(at_);
  if (end_ - at_ >= 3 && bytes[0] == 0xED && bytes[1] >= 0xA0 && bytes[1] <= 0xBF &&
      (bytes[2] & 0xC0) == 0x80) {
    at_ += 3;
    *code_point = 0xD000 | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
    return true;
  }
  Utf8Sequence sequence = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(at_),
                                     reinterpret_cast<const std::uint8_t*>(end_));
  at_ += sequence.length;  // a malformed sequence is dropped
  *code_point = sequence.point;
  return sequence.kind == Utf8Sequence::Kind::kPoint;
}

inline bool EscapedText::NextDecoded(char16_t* unit) {
  if (pending_low_surrogate_ != 0) {
    *unit = pending_low_surrogate_;
    pending_low_surrogate_ = 0;
    return true;
  }
  if (closed_ || at_ >= end_) {
    return false;
  }
  char c = *at_;
  char32_t code_point = 0;
  while (c != closing_ && c != '\\' && !NextCodePoint(&code_point)) {
    if (at_ >= end_) {
      return false;
    }
    c = *at_;
  }
  if (c == closing_) {
    ++at_;
    closed_ = true;
    return false;
  }
  if (c == '\\') {
    return NextEscaped(unit);
  }
  if (code_point >= 0x10000) {
    *unit = HighSurrogateOf(code_point);
    pending_low_surrogate_ = LowSurrogateOf(code_point);
  } else {
    *unit = static_cast<char16_t>(code_point);
  }
  return true;
}

inline bool EscapedText::NextEscaped(char16_t* unit) {
  if (++at_ >= end_) {
    return false;
  }
  const char c = *at_;
  if (c == 'x' && at_ + 1 < end_ && HexValue(at_[1]) >= 0) {
    ++at_;
    *unit = NextNumber(16, 4);
    return true;
  }
  if (c >= '0' && c <= '7') {
    *unit = NextNumber(8, 3);
    return true;
  }
  ++at_;
  static constexpr char kNamed[] = "abtnvfre";
  static constexpr char16_t kNamedUnits[] = {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1B};
  const char* named = c != '\0' ? std::strchr(kNamed, c) : nullptr;
  *unit = named != nullptr ? kNamedUnits[named - kNamed] : static_cast<unsigned char>(c);
  return true;
}

inline char16_t EscapedText::NextNumber(unsigned base, int most) {
  unsigned value = 0;
  for (int digits = 0; digits < most && at_ < end_; ++digits, ++at_) {
    const int digit = HexValue(*at_);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) {
      break;
    }
    value = value * base + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(value);
}

// The byte after the unescaped closing character of a text, from a unit
// boundary on, as EscapedText finds it without decoding: a backslash escapes
// the byte after it, so the character closes when an even run of
// backslashes stands before it (no UTF-8 sequence holds an ASCII byte).
// Null when the bytes hold none.
inline const char* FindClosing(const char* at, const char* end, char closing) {
  for (;;) {
    const auto* found =
        static_cast<const char*>(std::memchr(at, closing, static_cast<std::size_t>(end - at)));
    if (found == nullptr) {
      return nullptr;
    }
    std::size_t run = 0;
    while (found - run > at && found[-1 - static_cast<std::ptrdiff_t>(run)] == '\\') {
      ++run;
    }
    if (run % 2 == 0) {
      return found + 1;
    }
    at = found + 1;
  }
}

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_ESCAPES_H
