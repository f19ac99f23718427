// One key of one section read from the bytes of an INI file, with the result
// that Wine's GetPrivateProfileStringW gives for it (see ini_decoding.h
// and ini_parsing.h for how the bytes are read):
// - A value loses one pair of matching quotes, " or ', around it.
// - A key that is absent, or present without '=', gives the default, which
//   loses its trailing spaces (all but a first unit) and then a pair of quotes
//   as a value does.
// - The text is cut to buffer_units - 1 units and NUL-terminated; the count
//   returned is its length. When quotes were dropped and the buffer has room,
//   the unit after the terminator is a NUL too, where Wine leaves the closing
//   quote's place cleared.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_H

#include <cstddef>
#include <cstdint>

#include "platform/wine_prefix/ini/ini_decoding.h"
#include "platform/wine_prefix/ini/ini_parsing.h"

namespace installstats::wine_prefix {

// Reads the file's bytes as they come, piece by piece.
class IniFileReader {
 public:
  // section and key (NUL-terminated) must outlive the reader; buffer and
  // scratch hold buffer_units units each, at least 1. The value is gathered
  // in scratch: the buffer is written by Finish alone, and no further than
  // the result.
  IniFileReader(const char16_t* section, const char16_t* key, char16_t* buffer,
                std::uint32_t buffer_units, char16_t* scratch);

  // The next bytes of the file. False once the result is known, so that the
  // rest of the file need not be read.
  bool Feed(const std::uint8_t* bytes, std::size_t count);
  // The end of the file: writes the result (default_text, NUL-terminated or
  // null for "", when the key has no value) and returns its length.
  std::uint32_t Finish(const char16_t* default_text);

 private:
  IniDecoder decoder_;
  IniParser parser_;
  char16_t* buffer_;
  char16_t* scratch_;
  std::uint32_t buffer_units_;
};

// The whole file at once. buffer_units 0 writes nothing and gives 0; lack
// of memory for the scratch units gives the default.
std::uint32_t ReadIniValue(const std::uint8_t* bytes, std::size_t size, const char16_t* section,
                           const char16_t* key, const char16_t* default_text, char16_t* buffer,
                           std::uint32_t buffer_units);

// What a read gives when there is no file: the default, as Finish writes it.
std::uint32_t CopyIniDefault(const char16_t* default_text, char16_t* buffer,
                             std::uint32_t buffer_units);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_H
