#include "platform/wine_prefix/ini/ini_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/common/regular_file.h"

namespace installstats::wine_prefix {
namespace {

// Bytes decoded at a time: the units go on the stack.
constexpr std::size_t kPieceBytes = 2048;

// Bytes read from the file at a time; the file is streamed, never held
// whole. Reads much smaller than this make the system calls cost more than
// the reading.
constexpr std::size_t kReadBytes = 65536;

// Where the first '\n' or '\r' lies among count bytes, or count.
std::size_t LineEndOffset(const std::uint8_t* bytes, std::size_t count) {
  const void* newline = std::memchr(bytes, '\n', count);
  std::size_t end =
      newline != nullptr
          ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(newline) - bytes)
          : count;
  const void* carriage_return = std::memchr(bytes, '\r', end);
  return carriage_return != nullptr
             ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(carriage_return) - bytes)
             : end;
}

bool IsQuote(char16_t unit) {
  return unit == u'"' || unit == u'\'';
}

// Writes the result for a text of length units into buffer: quotes dropped,
// cut, NUL-terminated. text holds at least its first buffer_units units.
// A quoted text that fills the buffer exactly keeps all its units (Wine drops
// the last one, and with a buffer of one unit writes before it).
std::uint32_t PutText(const char16_t* text, std::size_t length, char16_t first, char16_t last,
                      char16_t* buffer, std::uint32_t buffer_units) {
  std::size_t room = buffer_units - 1;
  if (length >= 2 && IsQuote(first) && last == first) {
    std::size_t inner = length - 2;
    std::size_t kept = std::min(inner, room);
    std::char_traits<char16_t>::copy(buffer, text + 1, kept);
    buffer[kept] = 0;
    if (inner + 1 < buffer_units) {
      buffer[inner + 1] = 0;
    }
    return static_cast<std::uint32_t>(kept);
  }
  std::size_t kept = std::min(length, room);
  std::char_traits<char16_t>::copy(buffer, text, kept);
  buffer[kept] = 0;
  return static_cast<std::uint32_t>(kept);
}

}  // namespace

std::uint32_t CopyIniDefault(const char16_t* default_text, char16_t* buffer,
                             std::uint32_t buffer_units) {
  if (buffer_units == 0) {
    return 0;
  }
  if (default_text == nullptr) {
    default_text = u"";
  }
  std::size_t length = std::char_traits<char16_t>::length(default_text);
  while (length > 1 && default_text[length - 1] == u' ') {
    --length;
  }
  char16_t first = length != 0 ? default_text[0] : 0;
  char16_t last = length != 0 ? default_text[length - 1] : 0;
  return PutText(default_text, length, first, last, buffer, buffer_units);
}

IniFileReader::IniFileReader(const char16_t* section, const char16_t* key, char16_t* buffer,
                             std::uint32_t buffer_units, char16_t* scratch)
    : parser_(section, key, scratch, buffer_units),
      buffer_(buffer),
      scratch_(scratch),
      buffer_units_(buffer_units) {}

bool IniFileReader::Feed(const std::uint8_t* bytes, std::size_t count) {
  char16_t units[IniDecoder::MaxUnits(kPieceBytes)];
  while (count != 0 && !parser_.Done()) {
    if (parser_.IgnoringLine() && decoder_.LineEndsAreBytes()) {
      // Pass over the rest of a line that cannot matter (a UTF-8 sequence
      // it cuts short only adds a U+FFFD to it).
      std::size_t rest = LineEndOffset(bytes, count);
      bytes += rest;
      count -= rest;
      if (count == 0) {
        break;
      }
    }
    std::size_t piece = std::min(count, kPieceBytes);
    parser_.Feed(units, decoder_.Decode(bytes, piece, units));
    bytes += piece;
    count -= piece;
  }
  return !parser_.Done();
}

std::uint32_t IniFileReader::Finish(const char16_t* default_text) {
  if (!parser_.Done()) {
    char16_t units[IniDecoder::MaxUnits(0)];
    parser_.Feed(units, decoder_.Finish(units));
    parser_.Finish();
  }
  const IniValue& value = parser_.Value();
  if (!value.found || buffer_units_ == 0) {
    return CopyIniDefault(default_text, buffer_, buffer_units_);
  }
  return PutText(scratch_, value.length, value.first, value.last, buffer_, buffer_units_);
}

bool ReadIniFile(const char* host_path, IniFileReader* reader, int* read_error) {
  RegularFile file;
  GrowableBuffer<std::uint8_t> bytes;
  bool read = file.Open(host_path) == RegularFile::Opened::kOpened && bytes.Reserve(kReadBytes);
  for (std::uint64_t left = read ? file.Size() & 0xFFFFFFFFu : 0; left != 0;) {
    std::size_t count = 0;
    if (!file.Read(bytes.Data(), left < kReadBytes ? left : kReadBytes, &count)) {
      read = false;
      break;
    }
    if (count == 0 || !reader->Feed(bytes.Data(), count)) {
      break;
    }
    left -= count;
  }
  if (read_error != nullptr) {
    *read_error = file.Error();
  }
  return read;
}

}  // namespace installstats::wine_prefix
