#include "platform/wine_prefix/ini/ini_decoding.h"

#include "platform/wine_prefix/common/text.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 for 0x80-0x9F; the five bytes it leaves undefined stand for
// the C1 control of the same number, as Wine maps them.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiUnit(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    return kAnsiHigh[byte - 0x80];
  }
  return byte;
}

std::size_t PutCodePoint(std::uint32_t code, char16_t* units) {
  if (code < 0x10000) {
    units[0] = static_cast<char16_t>(code);
    return 1;
  }
  units[0] = HighSurrogateOf(code);
  units[1] = LowSurrogateOf(code);
  return 2;
}

}  // namespace

// Wine's UTF-8 rules: a malformed sequence gives one U+FFFD for its lead and
// the continuation bytes that fitted, then decoding goes on with the byte
// that did not. A second byte that is a continuation byte but out of range
// for the lead (overlong forms, surrogates, beyond U+10FFFF) is swallowed
// with the lead into one U+FFFD. C0, C1 and F5-FF are never leads.
std::size_t IniDecoder::DecodeUtf8(std::uint8_t byte, char16_t* units) {
  std::size_t written = 0;
  if (continuations_seen_ < lead_.continuations) {
    if (!IsUtf8Continuation(byte)) {
      lead_ = Utf8Lead{};
      units[written++] = kReplacement;  // then the byte starts afresh, below
    } else if (continuations_seen_ == 0 && !lead_.AcceptsSecond(byte)) {
      lead_ = Utf8Lead{};
      units[written++] = kReplacement;
      return written;
    } else {
      code_ = (code_ << 6) | (byte & 0x3Fu);
      if (++continuations_seen_ == lead_.continuations) {
        written += PutCodePoint(code_, units + written);
      }
      return written;
    }
  }
  if (byte < 0x80) {
    units[written++] = byte;
    return written;
  }
  lead_ = ClassifyUtf8Lead(byte);
  continuations_seen_ = 0;
  code_ = lead_.value_bits;
  if (lead_.continuations == 0) {
    units[written++] = kReplacement;
  }
  return written;
}

// The bytes held back as a possible byte-order mark turn out to be text.
std::size_t IniDecoder::FlushUndecided(char16_t* units) {
  encoding_ = Encoding::kAnsi;
  for (std::uint8_t i = 0; i < head_length_; ++i) {
    units[i] = AnsiUnit(head_[i]);
  }
  std::size_t written = head_length_;
  head_length_ = 0;
  return written;
}

std::size_t IniDecoder::Decode(const std::uint8_t* bytes, std::size_t count, char16_t* units) {
  std::size_t written = 0;
  std::size_t next = 0;
  while (encoding_ == Encoding::kUndecided && next < count) {
    std::uint8_t byte = bytes[next++];
    if (head_length_ == 0 && (byte == 0xEF || byte == 0xFF || byte == 0xFE)) {
      head_[head_length_++] = byte;
    } else if (head_length_ == 1 && head_[0] == 0xFF && byte == 0xFE) {
      encoding_ = Encoding::kUtf16Le;
      head_length_ = 0;
    } else if (head_length_ == 1 && head_[0] == 0xFE && byte == 0xFF) {
      encoding_ = Encoding::kUtf16Be;
      head_length_ = 0;
    } else if (head_length_ == 1 && head_[0] == 0xEF && byte == 0xBB) {
      head_[head_length_++] = byte;
    } else if (head_length_ == 2 && byte == 0xBF) {
      encoding_ = Encoding::kUtf8;
      head_length_ = 0;
    } else {
      written += FlushUndecided(units + written);
      units[written++] = AnsiUnit(byte);
    }
  }
  switch (encoding_) {
    case Encoding::kUndecided:
      break;
    case Encoding::kAnsi:
      for (; next < count; ++next) {
        units[written++] = AnsiUnit(bytes[next]);
      }
      break;
    case Encoding::kUtf8:
      for (; next < count; ++next) {
        written += DecodeUtf8(bytes[next], units + written);
      }
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      for (; next < count; ++next) {
        if (!has_odd_byte_) {
          odd_byte_ = bytes[next];
          has_odd_byte_ = true;
          continue;
        }
        has_odd_byte_ = false;
        std::uint8_t first = odd_byte_;
        std::uint8_t second = bytes[next];
        units[written++] = encoding_ == Encoding::kUtf16Le
                               ? static_cast<char16_t>(first | (second << 8))
                               : static_cast<char16_t>((first << 8) | second);
      }
      break;
  }
  return written;
}

std::size_t IniDecoder::Finish(char16_t* units) {
  if (encoding_ == Encoding::kUndecided) {
    return FlushUndecided(units);
  }
  // A last byte without its pair is no unit: Wine pairs it with whatever
  // lies after the file in its memory, which is no content of the file.
  has_odd_byte_ = false;
  if (encoding_ == Encoding::kUtf8 && continuations_seen_ < lead_.continuations) {
    lead_ = Utf8Lead{};
    units[0] = kReplacement;
    return 1;
  }
  return 0;
}

}  // namespace installstats::wine_prefix
