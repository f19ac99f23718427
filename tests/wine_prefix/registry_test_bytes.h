// A registry file held in memory for tests of the parser: its bytes handed
// out at most a chunk at a time, so that every line and every escape can be
// cut by the end of what was read, and a count of the bytes read.
#ifndef INSTALLSTATS_TESTS_WINE_PREFIX_REGISTRY_TEST_BYTES_H
#define INSTALLSTATS_TESTS_WINE_PREFIX_REGISTRY_TEST_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/registry/registry_lines.h"

class RegistryTestBytes final : public installstats::wine_prefix::ByteSource {
 public:
  RegistryTestBytes(const char* bytes, std::size_t size,
                    std::size_t chunk = installstats::wine_prefix::LineReader::kChunk)
      : bytes_(bytes), size_(size), chunk_(chunk != 0 ? chunk : 1) {}

  long Read(char* at, std::size_t room) override {
    std::size_t count = room < chunk_ ? room : chunk_;
    count = count < size_ - offset_ ? count : size_ - offset_;
    if (count != 0) {
      std::memcpy(at, bytes_ + offset_, count);
    }
    offset_ += count;
    read_ += count;
    return static_cast<long>(count);
  }
  bool Seek(std::uint64_t offset) override {
    offset_ = offset < size_ ? static_cast<std::size_t>(offset) : size_;
    return true;
  }
  installstats::wine_prefix::SourceState State() override {
    return installstats::wine_prefix::SourceState{{0, 0, 0, 0}, true};
  }
  std::uint64_t BytesRead() const { return read_; }

 private:
  const char* bytes_;
  std::size_t size_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
  std::uint64_t read_ = 0;
};

#endif  // INSTALLSTATS_TESTS_WINE_PREFIX_REGISTRY_TEST_BYTES_H
