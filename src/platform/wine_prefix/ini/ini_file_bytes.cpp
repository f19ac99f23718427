#include "platform/wine_prefix/ini/ini_file_bytes.h"

#include <unistd.h>

#include <cerrno>

#include "platform/wine_prefix/common/regular_file.h"

namespace installstats::wine_prefix {

IniFileBytes::~IniFileBytes() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

bool IniFileBytes::Open(const char* host_path) {
  std::uint64_t size = 0;
  descriptor_ = OpenRegularFile(host_path, &size);
  left_ = size & 0xFFFFFFFFu;
  return descriptor_ >= 0;
}

IniFileBytes::Got IniFileBytes::Read(std::uint8_t* bytes, std::size_t room, std::size_t* count) {
  *count = 0;
  if (left_ == 0) {
    return Got::kEnd;
  }
  std::size_t wanted = left_ < room ? static_cast<std::size_t>(left_) : room;
  for (;;) {
    ssize_t got = read(descriptor_, bytes, wanted);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return Got::kFailed;
    }
    if (got == 0) {
      left_ = 0;
      return Got::kEnd;
    }
    *count = static_cast<std::size_t>(got);
    left_ -= *count;
    return Got::kBytes;
  }
}

}  // namespace installstats::wine_prefix
