// A regular file mapped read-only into memory for one pass over it. Only a
// regular file is ever opened for reading: a FIFO, device or directory is
// refused without blocking.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_MAPPED_FILE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_MAPPED_FILE_H

#include <cstddef>

namespace installstats::wine_prefix {

class RegistryMappedFile {
 public:
  RegistryMappedFile() = default;
  RegistryMappedFile(const RegistryMappedFile&) = delete;
  RegistryMappedFile& operator=(const RegistryMappedFile&) = delete;
  ~RegistryMappedFile();

  // Maps the file at path; false when it is missing, not a regular file,
  // empty or cannot be mapped.
  [[nodiscard]] bool Open(const char* path);

  const char* Bytes() const { return bytes_; }
  std::size_t Size() const { return size_; }

 private:
  const char* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_MAPPED_FILE_H
