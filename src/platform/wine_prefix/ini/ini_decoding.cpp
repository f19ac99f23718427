#include "platform/wine_prefix/ini/ini_decoding.h"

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

IniDecoder::Encoding IniDecoder::EncodingOfHead(const std::uint8_t* head, std::size_t length) {
  static constexpr struct {
    std::uint8_t bytes[3];
    std::size_t length;
    Encoding encoding;
  } kMarks[] = {{{0xEF, 0xBB, 0xBF}, 3, Encoding::kUtf8},
                {{0xFF, 0xFE}, 2, Encoding::kUtf16Le},
                {{0xFE, 0xFF}, 2, Encoding::kUtf16Be}};
  for (const auto& mark : kMarks) {
    if (length <= mark.length && std::memcmp(head, mark.bytes, length) == 0) {
      return length == mark.length ? mark.encoding : Encoding::kUndecided;
    }
  }
  return Encoding::kAnsi;
}

// A malformed sequence gives one U+FFFD, and decoding goes on after it; a
// sequence cut by the end of a piece waits in held_ for the next one.
std::size_t IniDecoder::DecodeUtf8Piece(const std::uint8_t* bytes, std::size_t count,
                                        char16_t* units) {
  std::size_t written = 0;
  std::size_t next = 0;
  // The held bytes open a sequence that the next bytes complete, one by
  // one: only the last one added can end it, or turn out to begin the next.
  while (held_length_ != 0 && next < count) {
    held_[held_length_++] = bytes[next++];
    Utf8Sequence sequence = DecodeUtf8(held_, held_ + held_length_);
    if (sequence.kind != Utf8Sequence::Kind::kCutShort) {
      written += PutSequence(sequence, units);
      next -= held_length_ - sequence.length;
      held_length_ = 0;
    }
  }
  while (next < count) {
    Utf8Sequence sequence = DecodeUtf8(bytes + next, bytes + count);
    if (sequence.kind == Utf8Sequence::Kind::kCutShort) {
      held_length_ = static_cast<std::uint8_t>(count - next);
      std::memcpy(held_, bytes + next, held_length_);
      break;
    }
    written += PutSequence(sequence, units + written);
    next += sequence.length;
  }
  return written;
}

// Pairs the bytes into units; a first byte whose second has not come yet
// waits in held_.
std::size_t IniDecoder::DecodeUtf16Piece(const std::uint8_t* bytes, std::size_t count,
                                         char16_t* units) {
  std::size_t written = 0;
  for (std::size_t next = 0; next < count; ++next) {
    if (held_length_ == 0) {
      held_[0] = bytes[next];
      held_length_ = 1;
      continue;
    }
    held_length_ = 0;
    units[written++] = encoding_ == Encoding::kUtf16Le
                           ? static_cast<char16_t>(held_[0] | (bytes[next] << 8))
                           : static_cast<char16_t>((held_[0] << 8) | bytes[next]);
  }
  return written;
}

// The held bytes turn out to be no byte-order mark: they are text.
std::size_t IniDecoder::HeldAsAnsi(char16_t* units) {
  for (std::uint8_t i = 0; i < held_length_; ++i) {
    units[i] = AnsiUnit(held_[i]);
  }
  std::size_t written = held_length_;
  held_length_ = 0;
  return written;
}

std::size_t IniDecoder::Decode(const std::uint8_t* bytes, std::size_t count, char16_t* units) {
  std::size_t written = 0;
  std::size_t next = 0;
  // The first bytes are held until they are a mark, or cannot begin one.
  while (encoding_ == Encoding::kUndecided && next < count) {
    held_[held_length_++] = bytes[next++];
    encoding_ = EncodingOfHead(held_, held_length_);
    if (encoding_ == Encoding::kAnsi) {
      written += HeldAsAnsi(units);
    } else if (encoding_ != Encoding::kUndecided) {
      held_length_ = 0;  // the mark is no text
    }
  }
  bytes += next;
  count -= next;
  switch (encoding_) {
    case Encoding::kUndecided:
      break;
    case Encoding::kAnsi:
      for (std::size_t i = 0; i < count; ++i) {
        units[written++] = AnsiUnit(bytes[i]);
      }
      break;
    case Encoding::kUtf8:
      written += DecodeUtf8Piece(bytes, count, units + written);
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      written += DecodeUtf16Piece(bytes, count, units + written);
      break;
  }
  return written;
}

std::size_t IniDecoder::Finish(char16_t* units) {
  if (held_length_ == 0) {
    return 0;
  }
  switch (encoding_) {
    case Encoding::kUndecided:
    case Encoding::kAnsi:
      encoding_ = Encoding::kAnsi;
      return HeldAsAnsi(units);
    case Encoding::kUtf8:
      units[0] = kReplacementUnit;  // a sequence cut short by the end
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      // A last byte without its pair is still a unit: Wine pairs it with the
      // byte after the file in its memory, taken here as the 0 that fresh
      // memory holds, in either byte order.
      units[0] = held_[0];
      break;
  }
  held_length_ = 0;
  return 1;
}

}  // namespace installstats::wine_prefix
