// One key of one section read from an INI file, with the result that Wine's
// GetPrivateProfileStringW gives for it (see ini_decoding.h and
// ini_parsing.h for how the bytes are read):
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
  // scratch hold buffer_units units each. The value is gathered in scratch:
  // the buffer is written by Finish alone, and no further than the result.
  IniFileReader(const char16_t* section, const char16_t* key, char16_t* buffer,
                std::uint32_t buffer_units, char16_t* scratch);
  // Looks for the section alone (SectionFound); Finish writes nothing.
  explicit IniFileReader(const char16_t* section)
      : IniFileReader(section, nullptr, nullptr, 0, nullptr) {}

  // The next bytes of the file. False once the result is known, so that the
  // rest of the file need not be read.
  bool Feed(const std::uint8_t* bytes, std::size_t count);
  // The end of the file: writes the result (default_text, NUL-terminated or
  // null for "", when the key has no value) and returns its length; with a
  // buffer of 0 units, writes nothing and returns 0.
  std::uint32_t Finish(const char16_t* default_text);
  // Whether the file has the section, once Feed returned false or after
  // Finish.
  bool SectionFound() const { return parser_.SectionFound(); }

 private:
  IniDecoder decoder_;
  IniParser parser_;
  char16_t* buffer_;
  char16_t* scratch_;
  std::uint32_t buffer_units_;
};

// Streams the INI file at host_path through reader until it has its result:
// the bytes that Wine's profile reader takes, as many as the file reported
// when it was opened, cut to the low 32 bits of that size as Wine's reader
// takes it in 32- and 64-bit processes alike (a file of 4 GiB and 100 bytes
// gives 100 bytes). Nothing beyond them is read, so a file that grows, or a
// /proc file that reports 0 and streams without end, cannot hold a read.
// False when the file is no regular file, cannot be read, or on lack of
// memory; the reader is then left unfinished. When read_error is not null,
// *read_error is the host's error number (errno) for a file that could not
// be opened or read, else 0.
[[nodiscard]] bool ReadIniFile(const char* host_path, IniFileReader* reader,
                               int* read_error = nullptr);

// What a read gives when there is no file: the default, as Finish writes it.
std::uint32_t CopyIniDefault(const char16_t* default_text, char16_t* buffer,
                             std::uint32_t buffer_units);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_H
