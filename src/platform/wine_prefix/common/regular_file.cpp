#include "platform/wine_prefix/common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace installstats::wine_prefix {

RegularFile::~RegularFile() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

bool RegularFile::Open(const char* host_path) {
  int descriptor = open(host_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return false;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return false;
  }
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
  descriptor_ = descriptor;
  size_ = static_cast<std::uint64_t>(status.st_size);
  return true;
}

bool RegularFile::Read(void* bytes, std::size_t room, std::size_t* count) {
  *count = 0;
  for (;;) {
    ssize_t got = read(descriptor_, bytes, room);
    if (got >= 0) {
      *count = static_cast<std::size_t>(got);
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

bool RegularFile::Seek(std::uint64_t offset) {
  return lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool RegularFile::StampNow(Stamp* stamp) const {
  struct stat status;
  if (fstat(descriptor_, &status) != 0) {
    return false;
  }
  *stamp = Stamp{
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::uint64_t>(status.st_size), status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
  return true;
}

}  // namespace installstats::wine_prefix
