/*
 * Turns the text of case lines into the units, bytes and numbers the contract programs work with,
 * and bytes back into hex. Utf8ToUtf16 advances by one escape or one UTF-8 sequence at a time:
 * ReadEscape is tried first, DecodeUtf8 takes what it refuses, and AppendCodePoint stores the
 * result of either. Both report the bytes they used, at least one, so the loop ends. ParseHex and
 * ParseNumber refuse bad input with false instead of replacing it. Nothing is kept between calls.
 */
#include "probe_text.h"

#include <cstdlib>

namespace probe {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void AppendCodePoint(char32_t code_point, std::u16string* out) {
  if (code_point >= 0x10000 && code_point <= 0x10FFFF) {
    // The pair carries the 20 bits left after the subtraction: U+1F600 leaves 0xF600, whose upper
    // ten bits give 0xD83D and lower ten 0xDE00.
    code_point -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char16_t>(code_point));
  } else {
    out->push_back(u'\uFFFD');
  }
}

// Reads "\u{H}" at text[at]; on success sets *code_point and *length.
bool ReadEscape(const std::string& text, std::size_t at, char32_t* code_point,
                std::size_t* length) {
  if (text.compare(at, 3, "\\u{") != 0) {
    return false;
  }
  char32_t value = 0;
  std::size_t i = at + 3;
  std::size_t digits = 0;
  // Six digits at most keep the value within 24 bits; a seventh fails the test for the brace, and
  // the backslash is then read as plain text.
  for (; i < text.size() && HexDigit(text[i]) >= 0 && digits < 6; ++i, ++digits) {
    value = value * 16 + static_cast<char32_t>(HexDigit(text[i]));
  }
  if (digits == 0 || i >= text.size() || text[i] != '}') {
    return false;
  }
  *code_point = value;
  *length = i + 1 - at;
  return true;
}

// Decodes one UTF-8 sequence at text[at]; a malformed one gives U+FFFD over
// one byte.
char32_t DecodeUtf8(const std::string& text, std::size_t at, std::size_t* length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  *length = 1;
  if (lead < 0x80)
    return lead;
  std::size_t extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
  if (extra == 0 || at + extra >= text.size()) {
    return U'\uFFFD';
  }
  char32_t value = lead & (0x3F >> extra);
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return U'\uFFFD';
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by extra, the least value that needs that many bytes: E0 80 AF gives 0x2F, below
  // 0x800, and is refused. The length stays 1, so decoding resumes at 80.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (value < kLeast[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return U'\uFFFD';
  }
  *length = extra + 1;
  return value;
}

}  // namespace

// An empty line gives one empty field, so callers may read fields[0] unchecked; two TABs in a row
// give an empty field between them.
std::vector<std::string> SplitFields(std::string line) {
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) {
      return fields;
    }
    start = tab + 1;
  }
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (std::size_t at = 0; at < text.size();) {
    char32_t code_point = 0;
    std::size_t length = 0;
    if (ReadEscape(text, at, &code_point, &length)) {
      AppendCodePoint(code_point, &out);  // lone surrogates pass as they are
    } else {
      AppendCodePoint(DecodeUtf8(text, at, &length), &out);
    }
    at += length;
  }
  return out;
}

bool ParseHex(const std::string& text, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    // Separators count only where a pair could start: "5a 5a" is two bytes, "5 a" fails.
    if (c == ' ' || c == ',' || c == ':') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || HexDigit(c) < 0 || HexDigit(text[i + 1]) < 0) {
      return false;
    }
    bytes->push_back(static_cast<std::uint8_t>(HexDigit(c) * 16 + HexDigit(text[i + 1])));
    i += 2;
  }
  return true;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

bool ParseNumber(const std::string& text, std::uint32_t* number) {
  // Ten digits cannot overflow the 64-bit sum; leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) {
    return false;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) {
    return false;
  }
  *number = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace probe
