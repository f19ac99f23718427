#include "platform/wine_prefix/paths/windows_path_names.h"

#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/common/utf8.h"

namespace installstats::wine_prefix {

bool EncodeHostName(const char16_t* units, std::size_t count, char* out) {
  std::size_t length = 0;
  for (std::size_t index = 0; index < count; ++index) {
    char32_t point = units[index];
    if (IsHighSurrogate(units[index])) {
      if (index + 1 == count || !IsLowSurrogate(units[index + 1])) {
        return false;
      }
      point = CombineSurrogates(units[index], units[index + 1]);
      ++index;
    } else if (IsLowSurrogate(units[index])) {
      return false;
    }
    std::uint8_t encoded[4];
    std::size_t size;
    if (point < 0x80) {
      encoded[0] = static_cast<std::uint8_t>(point);
      size = 1;
    } else if (point < 0x800) {
      encoded[0] = static_cast<std::uint8_t>(0xC0 | (point >> 6));
      encoded[1] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
      size = 2;
    } else if (point < 0x10000) {
      encoded[0] = static_cast<std::uint8_t>(0xE0 | (point >> 12));
      encoded[1] = static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F));
      encoded[2] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
      size = 3;
    } else {
      encoded[0] = static_cast<std::uint8_t>(0xF0 | (point >> 18));
      encoded[1] = static_cast<std::uint8_t>(0x80 | ((point >> 12) & 0x3F));
      encoded[2] = static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F));
      encoded[3] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
      size = 4;
    }
    if (size > kHostNameMax - length) {
      return false;
    }
    for (std::size_t byte = 0; byte < size; ++byte) {
      out[length++] = static_cast<char>(encoded[byte]);
    }
  }
  out[length] = '\0';
  return true;
}

bool HostNameMatches(const char* name, const char16_t* units, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name);
  const std::uint8_t* end = bytes + std::strlen(name);
  std::size_t matched = 0;
  while (bytes != end) {
    Utf8Sequence sequence = DecodeUtf8(bytes, end);
    bytes += sequence.length;
    char32_t point =
        sequence.kind == Utf8Sequence::Kind::kPoint ? sequence.point : kReplacementUnit;
    if (point >= 0x10000) {
      // Outside the BMP letter case plays no part: both units must be equal.
      if (count - matched < 2 || units[matched] != HighSurrogateOf(point) ||
          units[matched + 1] != LowSurrogateOf(point)) {
        return false;
      }
      matched += 2;
    } else {
      if (matched == count ||
          !UnitsMatchIgnoringCase(units[matched], static_cast<char16_t>(point))) {
        return false;
      }
      ++matched;
    }
  }
  return matched == count;
}

}  // namespace installstats::wine_prefix
