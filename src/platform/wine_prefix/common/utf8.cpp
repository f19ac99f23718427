#include "platform/wine_prefix/common/utf8.h"

namespace installstats::wine_prefix {
namespace {

constexpr bool IsContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

Utf8Sequence DecodeUtf8(const std::uint8_t* at, const std::uint8_t* end) {
  Utf8Sequence sequence;
  std::uint8_t lead = at[0];
  if (lead < 0x80) {
    sequence.kind = Utf8Sequence::Kind::kPoint;
    sequence.point = lead;
    return sequence;
  }
  std::uint8_t continuations = 0;
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    second_low = lead == 0xE0 ? 0xA0 : 0x80;
    second_high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    second_low = lead == 0xF0 ? 0x90 : 0x80;
    second_high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return sequence;  // no lead
  }
  char32_t point = lead & (0x3Fu >> continuations);
  for (std::uint8_t index = 1; index <= continuations; ++index) {
    if (at + index == end) {
      sequence.kind = Utf8Sequence::Kind::kCutShort;
      sequence.length = index;
      return sequence;
    }
    std::uint8_t byte = at[index];
    if (!IsContinuation(byte)) {
      sequence.length = index;
      return sequence;
    }
    if (index == 1 && (byte < second_low || byte > second_high)) {
      sequence.length = 2;
      return sequence;
    }
    point = (point << 6) | (byte & 0x3Fu);
  }
  sequence.kind = Utf8Sequence::Kind::kPoint;
  sequence.length = static_cast<std::uint8_t>(continuations + 1);
  sequence.point = point;
  return sequence;
}

}  // namespace installstats::wine_prefix
