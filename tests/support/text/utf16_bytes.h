// The exact bytes of UTF-16 text, as registry values and INI files hold it,
// and the text as failure messages show it, for any 16-bit unit type
// (char16_t natively, wchar_t on Windows).
#ifndef INSTALLSTATS_TESTS_SUPPORT_UTF16_BYTES_H
#define INSTALLSTATS_TESTS_SUPPORT_UTF16_BYTES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_text {

// The units of text as little-endian bytes, without a terminator.
template <typename Unit>
std::string Utf16LeBytes(const std::basic_string<Unit>& text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 units");
  std::string bytes;
  for (Unit unit : text) {
    const auto value = static_cast<std::uint16_t>(unit);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  }
  return bytes;
}

template <typename Unit>
std::string Utf16LeBytes(const Unit* text) {
  return Utf16LeBytes(std::basic_string<Unit>(text));
}

// The same, big-endian.
template <typename Unit>
std::string Utf16BeBytes(const std::basic_string<Unit>& text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 units");
  std::string bytes;
  for (Unit unit : text) {
    const auto value = static_cast<std::uint16_t>(unit);
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(value & 0xFF);
  }
  return bytes;
}

// Utf16LeBytes as a vector, as the platform calls fill a caller's buffer.
template <typename Unit>
std::vector<std::uint8_t> Utf16LeByteVector(const std::basic_string<Unit>& text) {
  const std::string bytes = Utf16LeBytes(text);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

template <typename Unit>
std::vector<std::uint8_t> Utf16LeByteVector(const Unit* text) {
  return Utf16LeByteVector(std::basic_string<Unit>(text));
}

// UTF-16 text as a failure message shows it: printable ASCII as it is,
// every other unit as \uXXXX.
template <typename Unit>
std::string Readable(std::basic_string_view<Unit> text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string readable;
  for (Unit unit : text) {
    const auto value = static_cast<std::uint16_t>(unit);
    if (value >= 0x20 && value < 0x7f) {
      readable += static_cast<char>(value);
    } else {
      readable += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) {
        readable += kDigits[(value >> shift) & 15];
      }
    }
  }
  return readable;
}
template <typename Unit>
std::string Readable(const std::basic_string<Unit>& text) {
  return Readable(std::basic_string_view<Unit>(text));
}
template <typename Unit>
std::string Readable(const Unit* text) {
  return Readable(std::basic_string_view<Unit>(text));
}

// The byte-order marks of UTF-16 text files.
inline const std::string kUtf16LeMark = "\xff\xfe";
inline const std::string kUtf16BeMark = "\xfe\xff";

}  // namespace test_text

#endif  // INSTALLSTATS_TESTS_SUPPORT_UTF16_BYTES_H
