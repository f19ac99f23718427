#include "platform/wine_prefix/registry_mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace installstats::wine_prefix {

RegistryMappedFile::~RegistryMappedFile() {
  if (bytes_ != nullptr) {
    munmap(const_cast<char*>(bytes_), size_);
  }
}

bool RegistryMappedFile::Open(const char* path) {
  int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return false;
  }
  struct stat status {};
  bool mappable = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                  status.st_size > 0 && static_cast<std::uintmax_t>(status.st_size) <= SIZE_MAX;
  void* mapped = MAP_FAILED;
  if (mappable) {
    mapped = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                  descriptor, 0);
  }
  close(descriptor);  // the mapping stays valid without it
  if (mapped == MAP_FAILED) {
    return false;
  }
  // Wine replaces the file rather than rewriting it, so the mapped bytes
  // stay as they were; the one pass reads them in order.
  madvise(mapped, static_cast<std::size_t>(status.st_size), MADV_SEQUENTIAL);
  bytes_ = static_cast<const char*>(mapped);
  size_ = static_cast<std::size_t>(status.st_size);
  return true;
}

}  // namespace installstats::wine_prefix
