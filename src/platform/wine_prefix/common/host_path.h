// An owned, growable path of the host's file system, in UTF-8. Allocation
// failure is reported by the result of the call that needed memory.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_HOST_PATH_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_HOST_PATH_H

#include <cstddef>

namespace installstats::wine_prefix {

class HostPath {
 public:
  HostPath() = default;
  HostPath(HostPath&& other) noexcept;
  HostPath& operator=(HostPath&& other) noexcept;
  HostPath(const HostPath&) = delete;
  HostPath& operator=(const HostPath&) = delete;
  ~HostPath();

  // Appends count bytes; false on lack of memory, and the path is unchanged.
  [[nodiscard]] bool Append(const char* bytes, std::size_t count);
  // Appends a NUL-terminated text.
  [[nodiscard]] bool Append(const char* text);
  // Drops everything after the first length bytes.
  void Truncate(std::size_t length);

  // The bytes followed by a NUL; an empty path gives "".
  const char* CStr() const;
  std::size_t Length() const { return length_; }

 private:
  char* bytes_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_HOST_PATH_H
