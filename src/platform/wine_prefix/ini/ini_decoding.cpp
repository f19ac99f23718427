#include "platform/wine_prefix/ini/ini_decoding.h"

#include <algorithm>
#include <cstring>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/common/utf8.h"

namespace installstats::wine_prefix {
namespace {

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

std::size_t PutSequence(const Utf8Sequence& sequence, char16_t* units) {
  if (sequence.kind != Utf8Sequence::Kind::kPoint) {
    units[0] = kReplacementUnit;
    return 1;
  }
  return PutCodePoint(sequence.point, units);
}

}  // namespace

// A malformed sequence gives one U+FFFD, and decoding goes on after it; a
// sequence cut by the end of a piece waits for the next one.
std::size_t IniDecoder::DecodeUtf8Piece(const std::uint8_t* bytes, std::size_t count,
                                        char16_t* units) {
  std::size_t written = 0;
  std::size_t next = 0;
  if (pending_length_ != 0) {
    std::uint8_t joined[4];
    std::memcpy(joined, pending_, pending_length_);
    std::size_t taken = std::min<std::size_t>(count, sizeof joined - pending_length_);
    std::memcpy(joined + pending_length_, bytes, taken);
    Utf8Sequence sequence = DecodeUtf8(joined, joined + pending_length_ + taken);
    if (sequence.kind == Utf8Sequence::Kind::kCutShort) {
      std::memcpy(pending_, joined, pending_length_ + taken);
      pending_length_ = static_cast<std::uint8_t>(pending_length_ + taken);
      return 0;
    }
    written += PutSequence(sequence, units);
    // The held bytes open the sequence, so it spans at least them.
    next = sequence.length - pending_length_;
    pending_length_ = 0;
  }
  while (next < count) {
    Utf8Sequence sequence = DecodeUtf8(bytes + next, bytes + count);
    if (sequence.kind == Utf8Sequence::Kind::kCutShort) {
      pending_length_ = static_cast<std::uint8_t>(count - next);
      std::memcpy(pending_, bytes + next, pending_length_);
      break;
    }
    written += PutSequence(sequence, units + written);
    next += sequence.length;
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
      written += DecodeUtf8Piece(bytes + next, count - next, units + written);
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
  if (pending_length_ != 0) {
    pending_length_ = 0;
    units[0] = kReplacementUnit;
    return 1;
  }
  return 0;
}

}  // namespace installstats::wine_prefix
