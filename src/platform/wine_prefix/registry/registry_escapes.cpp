#include "platform/wine_prefix/registry/registry_escapes.h"

#include <cstdint>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/common/utf8.h"

namespace installstats::wine_prefix {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

namespace {

char16_t NamedEscape(char c) {
  switch (c) {
    case 'a':
      return 0x07;
    case 'b':
      return 0x08;
    case 't':
      return 0x09;
    case 'n':
      return 0x0A;
    case 'v':
      return 0x0B;
    case 'f':
      return 0x0C;
    case 'r':
      return 0x0D;
    case 'e':
      return 0x1B;
    default:
      return static_cast<unsigned char>(c);
  }
}

}  // namespace

bool EscapedText::NextCodePoint(char32_t* code_point) {
  Utf8Sequence sequence = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(at_),
                                     reinterpret_cast<const std::uint8_t*>(end_));
  at_ += sequence.length;  // a malformed sequence is dropped
  *code_point = sequence.point;
  return sequence.kind == Utf8Sequence::Kind::kPoint;
}

bool EscapedText::NextDecoded(char16_t* unit) {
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
  if (c != '\\') {
    if (code_point >= 0x10000) {
      *unit = HighSurrogateOf(code_point);
      pending_low_surrogate_ = LowSurrogateOf(code_point);
    } else {
      *unit = static_cast<char16_t>(code_point);
    }
    return true;
  }
  if (++at_ >= end_) {
    return false;
  }
  c = *at_;
  if (c == 'x' && at_ + 1 < end_ && HexValue(at_[1]) >= 0) {
    ++at_;
    unsigned value = 0;
    for (int digits = 0; digits < 4 && at_ < end_ && HexValue(*at_) >= 0; ++digits, ++at_) {
      value = value * 16 + static_cast<unsigned>(HexValue(*at_));
    }
    *unit = static_cast<char16_t>(value);
    return true;
  }
  if (c >= '0' && c <= '7') {
    unsigned value = 0;
    for (int digits = 0; digits < 3 && at_ < end_ && *at_ >= '0' && *at_ <= '7'; ++digits, ++at_) {
      value = value * 8 + static_cast<unsigned>(*at_ - '0');
    }
    *unit = static_cast<char16_t>(value);
    return true;
  }
  ++at_;
  *unit = NamedEscape(c);
  return true;
}

}  // namespace installstats::wine_prefix
