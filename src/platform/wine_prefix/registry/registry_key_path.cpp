#include "platform/wine_prefix/registry/registry_key_path.h"

#include <cstdint>
#include <cstring>

#include "memory/allocation.h"
#include "platform/wine_prefix/common/name_case.h"

namespace installstats::wine_prefix {

KeyPath::~KeyPath() {
  ReleaseMemory(units_);
}

bool KeyPath::Reserve(std::size_t length) {
  if (length <= capacity_) {
    return true;
  }
  if (length > SIZE_MAX / (2 * sizeof(char16_t))) {
    return false;
  }
  std::size_t capacity = capacity_ * 2 > length ? capacity_ * 2 : length;
  auto* grown = static_cast<char16_t*>(ReallocateMemory(units_, capacity * sizeof(char16_t)));
  if (grown == nullptr) {
    return false;
  }
  units_ = grown;
  capacity_ = capacity;
  return true;
}

bool KeyPath::Assign(const char16_t* text, std::size_t count) {
  std::size_t old_length = length_;
  std::size_t old_components = components_;
  length_ = 0;
  components_ = 0;
  if (!Append(text, count)) {
    length_ = old_length;
    components_ = old_components;
    return false;
  }
  return true;
}

bool KeyPath::AssignPrefix(const KeyPath& other, std::size_t components) {
  std::size_t length = components == 0 ? 0
                                       : other.ComponentStart(components - 1) +
                                             other.ComponentLength(components - 1);
  if (!Reserve(length)) {
    return false;
  }
  if (length != 0) {
    std::memmove(units_, other.units_, length * sizeof(char16_t));
  }
  length_ = length;
  components_ = components;
  return true;
}

bool KeyPath::Append(const char16_t* text, std::size_t count) {
  // At most one separator per unit of text, and one before it.
  if (count > SIZE_MAX / 4 - length_ || !Reserve(length_ + 1 + count)) {
    return false;
  }
  bool in_component = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] == u'\\') {
      in_component = false;
      continue;
    }
    if (!in_component) {
      if (length_ != 0) {
        units_[length_++] = u'\\';
      }
      ++components_;
      in_component = true;
    }
    units_[length_++] = UpcaseUnit(text[i]);
  }
  return true;
}

bool KeyPath::AppendFrom(const KeyPath& other, std::size_t first_component) {
  if (first_component >= other.components_) {
    return true;
  }
  std::size_t start = other.ComponentStart(first_component);
  return Append(other.units_ + start, other.length_ - start);
}

std::size_t KeyPath::ComponentStart(std::size_t index) const {
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < index; ++seen) {
    while (units_[at] != u'\\') {
      ++at;
    }
    ++at;
  }
  return at;
}

std::size_t KeyPath::ComponentLength(std::size_t index) const {
  std::size_t start = ComponentStart(index);
  std::size_t end = start;
  while (end < length_ && units_[end] != u'\\') {
    ++end;
  }
  return end - start;
}

bool KeyPath::ComponentIs(std::size_t index, const char16_t* name) const {
  if (index >= components_) {
    return false;
  }
  std::size_t start = ComponentStart(index);
  std::size_t length = ComponentLength(index);
  std::size_t i = 0;
  for (; i < length && name[i] != 0; ++i) {
    if (units_[start + i] != name[i]) {
      return false;
    }
  }
  return i == length && name[i] == 0;
}

bool KeyPath::IsPrefixOf(const KeyPath& other) const {
  if (components_ > other.components_ || length_ > other.length_) {
    return false;
  }
  if (length_ != 0 && std::memcmp(units_, other.units_, length_ * sizeof(char16_t)) != 0) {
    return false;
  }
  return length_ == other.length_ || length_ == 0 || other.units_[length_] == u'\\';
}

}  // namespace installstats::wine_prefix
