// Opening a host file for reading only when it is a regular file: a FIFO
// opens without waiting and is then refused, as are folders and devices.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_REGULAR_FILE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_REGULAR_FILE_H

#include <cstdint>

namespace installstats::wine_prefix {

// The open file's descriptor, and through *size (when not null) the size the
// file reported when it was opened; -1 when the file cannot be opened or is
// not a regular file.
int OpenRegularFile(const char* host_path, std::uint64_t* size);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_REGULAR_FILE_H
