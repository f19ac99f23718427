// An owned, growable path of the host's file system, in UTF-8, kept
// NUL-terminated for the system calls. Allocation failure is reported by the
// result of the call that needed memory.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_HOST_PATH_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_HOST_PATH_H

#include <cstddef>
#include <cstring>

#include "memory/growable_buffer.h"

namespace installstats::wine_prefix {

class HostPath {
 public:
  // Appends count bytes; false on lack of memory, and the path is unchanged.
  [[nodiscard]] bool Append(const char* bytes, std::size_t count) {
    return bytes_.AppendTerminated(bytes, count);
  }
  // Appends a NUL-terminated text.
  [[nodiscard]] bool Append(const char* text) { return Append(text, std::strlen(text)); }
  // Drops everything after the first length bytes.
  void Truncate(std::size_t length) {
    if (length < Length()) {
      bytes_.Truncate(length + 1);
      bytes_[length] = '\0';
    }
  }

  // The bytes followed by a NUL; an empty path gives "".
  const char* CStr() const { return bytes_.Empty() ? "" : bytes_.Data(); }
  std::size_t Length() const { return bytes_.Empty() ? 0 : bytes_.Size() - 1; }

 private:
  GrowableBuffer<char> bytes_;  // the bytes and their NUL, or nothing
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_HOST_PATH_H
