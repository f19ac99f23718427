#include "collect/utf16_text.h"

#include <cstdint>

#include "memory/allocation.h"

namespace installstats {

std::size_t LengthUpToNul(const char16_t* units, std::size_t max_units) {
  std::size_t length = 0;
  while (length < max_units && units[length] != u'\0') {
    ++length;
  }
  return length;
}

Utf16Text::Utf16Text(Utf16Text&& other) noexcept
    : units_(other.units_), length_(other.length_), capacity_(other.capacity_) {
  other.units_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
}

Utf16Text& Utf16Text::operator=(Utf16Text&& other) noexcept {
  if (this != &other) {
    ReleaseMemory(units_);
    units_ = other.units_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.units_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

Utf16Text::~Utf16Text() { ReleaseMemory(units_); }

bool Utf16Text::Append(const char16_t* units, std::size_t count) {
  constexpr std::size_t kMaxUnits = SIZE_MAX / sizeof(char16_t) / 2 - 1;
  if (count > kMaxUnits - length_) {
    return false;
  }
  std::size_t needed = length_ + count;
  if (units_ == nullptr || needed > capacity_) {
    std::size_t capacity = capacity_ * 2 > needed ? capacity_ * 2 : needed;
    auto* grown = static_cast<char16_t*>(
        ReallocateMemory(units_, (capacity + 1) * sizeof(char16_t)));
    if (grown == nullptr) {
      return false;
    }
    units_ = grown;
    capacity_ = capacity;
  }
  for (std::size_t i = 0; i < count; ++i) {
    units_[length_ + i] = units[i];
  }
  length_ = needed;
  units_[length_] = u'\0';
  return true;
}

const char16_t* Utf16Text::CStr() const { return units_ != nullptr ? units_ : u""; }

}  // namespace installstats
