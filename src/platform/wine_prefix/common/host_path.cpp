#include "platform/wine_prefix/common/host_path.h"

#include <cstdint>
#include <cstring>

#include "memory/allocation.h"

namespace installstats::wine_prefix {

HostPath::HostPath(HostPath&& other) noexcept
    : bytes_(other.bytes_), length_(other.length_), capacity_(other.capacity_) {
  other.bytes_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

HostPath& HostPath::operator=(HostPath&& other) noexcept {
  if (this != &other) {
    ReleaseMemory(bytes_);
    bytes_ = other.bytes_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.bytes_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

HostPath::~HostPath() {
  ReleaseMemory(bytes_);
}

bool HostPath::Append(const char* bytes, std::size_t count) {
  if (count > SIZE_MAX / 2 - length_) {
    return false;
  }
  std::size_t needed = length_ + count;
  if (bytes_ == nullptr || needed > capacity_) {
    std::size_t capacity = capacity_ * 2 > needed ? capacity_ * 2 : needed;
    auto* grown = static_cast<char*>(ReallocateMemory(bytes_, capacity + 1));
    if (grown == nullptr) {
      return false;
    }
    bytes_ = grown;
    capacity_ = capacity;
  }
  if (count != 0) {
    std::memcpy(bytes_ + length_, bytes, count);
  }
  length_ = needed;
  bytes_[length_] = '\0';
  return true;
}

bool HostPath::Append(const char* text) {
  return Append(text, std::strlen(text));
}

void HostPath::Truncate(std::size_t length) {
  if (length < length_) {
    length_ = length;
    bytes_[length_] = '\0';
  }
}

const char* HostPath::CStr() const {
  return bytes_ != nullptr ? bytes_ : "";
}

}  // namespace installstats::wine_prefix
