#include "platform/wine_prefix/common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/wine_prefix/common/system_calls.h"

namespace installstats::wine_prefix {

RegularFile::~RegularFile() {
  if (descriptor_ >= 0) {
    kSystemCalls.close(descriptor_);
  }
}

RegularFile::Opened RegularFile::Open(const char* host_path) {
  int descriptor = kSystemCalls.open(host_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    // Only a name that leads to nothing says that there is no file; links
    // that lead round in a circle lead to nothing either.
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
      return Opened::kAbsent;
    }
    error_ = errno;
    return Opened::kFailed;
  }
  struct stat status;
  // A folder, FIFO or device is no file to read: as if there were none.
  Opened opened = kSystemCalls.fstat(descriptor, &status) != 0 ? Opened::kFailed
                  : !S_ISREG(status.st_mode)                   ? Opened::kAbsent
                                                               : Opened::kOpened;
  if (opened != Opened::kOpened) {
    error_ = opened == Opened::kFailed ? errno : 0;
    kSystemCalls.close(descriptor);
    return opened;
  }
  if (descriptor_ >= 0) {
    kSystemCalls.close(descriptor_);
  }
  descriptor_ = descriptor;
  size_ = static_cast<std::uint64_t>(status.st_size);
  return Opened::kOpened;
}

bool RegularFile::Read(void* bytes, std::size_t room, std::size_t* count) {
  *count = 0;
  for (;;) {
    ssize_t got = kSystemCalls.read(descriptor_, bytes, room);
    if (got >= 0) {
      *count = static_cast<std::size_t>(got);
      return true;
    }
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

bool RegularFile::Seek(std::uint64_t offset) {
  return kSystemCalls.lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool RegularFile::StampNow(Stamp* stamp) const {
  struct stat status;
  if (kSystemCalls.fstat(descriptor_, &status) != 0) {
    return false;
  }
  *stamp = Stamp{
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::uint64_t>(status.st_size), status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
  return true;
}

}  // namespace installstats::wine_prefix
