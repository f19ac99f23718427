#include "platform/wine_prefix/paths/windows_path_names.h"

#include <cstdint>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/common/utf8_lead.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Reads one code point from bytes (NUL-terminated) as Wine does; sets
// *consumed to the bytes it spans. Ill-formed input gives U+FFFD.
char32_t DecodeOne(const std::uint8_t* bytes, std::size_t* consumed) {
  *consumed = 1;
  if (bytes[0] < 0x80) {
    return bytes[0];
  }
  Utf8Lead lead = ClassifyUtf8Lead(bytes[0]);
  if (lead.continuations == 0 || !IsUtf8Continuation(bytes[1])) {
    return kReplacement;
  }
  if (!lead.AcceptsSecond(bytes[1])) {
    *consumed = 2;
    return kReplacement;
  }
  char32_t value = lead.value_bits;
  for (std::size_t index = 1; index <= lead.continuations; ++index) {
    if (!IsUtf8Continuation(bytes[index])) {
      *consumed = index;
      return kReplacement;
    }
    value = (value << 6) | (bytes[index] & 0x3Fu);
  }
  *consumed = 1u + lead.continuations;
  return value;
}

}  // namespace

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
  std::size_t matched = 0;
  while (*bytes != 0) {
    std::size_t consumed;
    char32_t point = DecodeOne(bytes, &consumed);
    bytes += consumed;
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
