#include "platform/wine_prefix/common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installstats::wine_prefix {

int OpenRegularFile(const char* host_path, std::uint64_t* size) {
  int fd = open(host_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  if (size != nullptr) {
    *size = static_cast<std::uint64_t>(status.st_size);
  }
  return fd;
}

}  // namespace installstats::wine_prefix
