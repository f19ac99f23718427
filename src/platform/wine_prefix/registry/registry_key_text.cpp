#include "platform/wine_prefix/registry/registry_key_text.h"

#include <cstdint>
#include <cstring>

#include "memory/allocation.h"

namespace installstats::wine_prefix {

RegistryKeyText::~RegistryKeyText() {
  ReleaseMemory(bytes_);
}

bool RegistryKeyText::Append(const char* bytes, std::size_t count) {
  if (count > SIZE_MAX / 2 - size_) {
    return false;
  }
  std::size_t needed = size_ + count;
  if (needed > capacity_) {
    std::size_t capacity = capacity_ * 2 > needed ? capacity_ * 2 : needed;
    if (capacity < 256) {
      capacity = 256;
    }
    auto* grown = static_cast<char*>(ReallocateMemory(bytes_, capacity));
    if (grown == nullptr) {
      return false;
    }
    bytes_ = grown;
    capacity_ = capacity;
  }
  if (count != 0) {
    std::memcpy(bytes_ + size_, bytes, count);
  }
  size_ = needed;
  return true;
}

char* RegistryKeyText::Release() {
  char* bytes = bytes_;
  bytes_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  return bytes;
}

}  // namespace installstats::wine_prefix
