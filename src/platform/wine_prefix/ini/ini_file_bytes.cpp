#include "platform/wine_prefix/ini/ini_file_bytes.h"

namespace installstats::wine_prefix {

bool IniFileBytes::Open(const char* host_path) {
  if (!file_.Open(host_path)) {
    return false;
  }
  left_ = file_.Size() & 0xFFFFFFFFu;
  return true;
}

IniFileBytes::Got IniFileBytes::Read(std::uint8_t* bytes, std::size_t room, std::size_t* count) {
  *count = 0;
  if (left_ == 0) {
    return Got::kEnd;
  }
  std::size_t wanted = left_ < room ? static_cast<std::size_t>(left_) : room;
  if (!file_.Read(bytes, wanted, count)) {
    return Got::kFailed;
  }
  if (*count == 0) {
    left_ = 0;
    return Got::kEnd;
  }
  left_ -= *count;
  return Got::kBytes;
}

}  // namespace installstats::wine_prefix
