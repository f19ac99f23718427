// An owned, growable array of plain elements (bytes, UTF-16 units, small
// records), allocated through allocation.h. Every call that may need memory
// reports failure by its result and then leaves the buffer as it was; the
// elements are moved with memcpy, so T must be trivially copyable.
#ifndef INSTALLSTATS_MEMORY_GROWABLE_BUFFER_H
#define INSTALLSTATS_MEMORY_GROWABLE_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "memory/allocation.h"

namespace installstats {

template <typename T>
class GrowableBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

 public:
  GrowableBuffer() = default;
  GrowableBuffer(GrowableBuffer&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.Forget();
  }
  GrowableBuffer& operator=(GrowableBuffer&& other) noexcept {
    if (this != &other) {
      ReleaseMemory(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.Forget();
    }
    return *this;
  }
  GrowableBuffer(const GrowableBuffer&) = delete;
  GrowableBuffer& operator=(const GrowableBuffer&) = delete;
  ~GrowableBuffer() { ReleaseMemory(data_); }

  // Makes room for at least count elements in all, growing geometrically so
  // that appending one at a time stays linear. Elements from Size() up to
  // count may then be written through Data() before Resize counts them.
  [[nodiscard]] bool Reserve(std::size_t count) {
    if (count <= capacity_ && data_ != nullptr) {
      return true;
    }
    if (count > SIZE_MAX / sizeof(T) / 2) {
      return false;
    }
    std::size_t capacity = capacity_ * 2 > count ? capacity_ * 2 : count;
    if (capacity == 0) {
      capacity = 1;
    }
    auto* grown = static_cast<T*>(ReallocateMemory(data_, capacity * sizeof(T)));
    if (grown == nullptr) {
      return false;
    }
    data_ = grown;
    capacity_ = capacity;
    return true;
  }

  // Appends count elements copied from items.
  [[nodiscard]] bool Append(const T* items, std::size_t count) {
    if (count > SIZE_MAX / sizeof(T) / 2 - size_ || !Reserve(size_ + count)) {
      return false;
    }
    if (count != 0) {
      std::memcpy(data_ + size_, items, count * sizeof(T));
    }
    size_ += count;
    return true;
  }
  [[nodiscard]] bool Push(const T& item) {
    if (!Reserve(size_ + 1)) {
      return false;
    }
    data_[size_++] = item;
    return true;
  }

  // For a buffer that holds a text and its terminator T{} (or nothing yet):
  // appends count elements to the text, keeping the terminator after them.
  [[nodiscard]] bool AppendTerminated(const T* items, std::size_t count) {
    std::size_t length = size_ == 0 ? 0 : size_ - 1;
    if (count > SIZE_MAX / sizeof(T) / 2 - 1 - length || !Reserve(length + count + 1)) {
      return false;
    }
    if (count != 0) {
      std::memcpy(data_ + length, items, count * sizeof(T));
    }
    data_[length + count] = T{};
    size_ = length + count + 1;
    return true;
  }

  // Sets the size to count; elements beyond the old size are not
  // initialised: they hold whatever was written there after Reserve.
  [[nodiscard]] bool Resize(std::size_t count) {
    if (!Reserve(count)) {
      return false;
    }
    size_ = count;
    return true;
  }
  // Drops every element from count on, keeping the memory.
  void Truncate(std::size_t count) {
    if (count < size_) {
      size_ = count;
    }
  }
  void Clear() { size_ = 0; }

  // Hands the block over to the caller, who releases it with ReleaseMemory;
  // the buffer is empty afterwards. Null when nothing was ever allocated.
  T* Release() {
    T* data = data_;
    Forget();
    return data;
  }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  bool Empty() const { return size_ == 0; }
  T& operator[](std::size_t index) { return data_[index]; }
  const T& operator[](std::size_t index) const { return data_[index]; }

 private:
  void Forget() {
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace installstats

#endif  // INSTALLSTATS_MEMORY_GROWABLE_BUFFER_H
