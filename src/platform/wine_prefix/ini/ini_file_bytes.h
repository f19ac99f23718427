// The bytes of an INI file that Wine's profile reader takes: as many as the
// file reported when it was opened, cut to the low 32 bits of that size as
// Wine's reader takes it in 32- and 64-bit processes alike (a file of 4 GiB
// and 100 bytes gives 100 bytes). Nothing beyond them is read, so a file
// that grows, or a /proc file that reports 0 and streams without end,
// cannot hold a read.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_BYTES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_BYTES_H

#include <cstddef>
#include <cstdint>

#include "platform/wine_prefix/common/regular_file.h"

namespace installstats::wine_prefix {

class IniFileBytes {
 public:
  enum class Got { kBytes, kEnd, kFailed };

  // False when the file cannot be opened or is not a regular file.
  [[nodiscard]] bool Open(const char* host_path);
  // The next bytes, at most room of them, and through *count how many;
  // kEnd once all are read or the file ends sooner.
  Got Read(std::uint8_t* bytes, std::size_t room, std::size_t* count);

 private:
  RegularFile file_;
  std::uint64_t left_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_INI_INI_FILE_BYTES_H
