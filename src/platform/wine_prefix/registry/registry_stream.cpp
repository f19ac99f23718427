#include "platform/wine_prefix/registry/registry_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "memory/allocation.h"

namespace installstats::wine_prefix {

RegistryStream::~RegistryStream() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
  ReleaseMemory(window_);
}

bool RegistryStream::OpenFile(const char* path) {
  int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return false;
  }
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  return true;
}

void RegistryStream::OpenMemory(const char* bytes, std::size_t size, std::size_t chunk) {
  memory_ = bytes;
  memory_size_ = size;
  memory_chunk_ = chunk != 0 ? chunk : 1;
}

long RegistryStream::ReadSome(char* at, std::size_t room) {
  if (descriptor_ >= 0) {
    for (;;) {
      ssize_t got = read(descriptor_, at, room);
      if (got >= 0 || errno != EINTR) {
        return got;
      }
    }
  }
  std::size_t left = memory_size_ - static_cast<std::size_t>(source_offset_);
  std::size_t count = room < memory_chunk_ ? room : memory_chunk_;
  count = count < left ? count : left;
  if (count != 0) {
    std::memcpy(at, memory_ + source_offset_, count);
  }
  return static_cast<long>(count);
}

RegistryStream::Read RegistryStream::ReadOn(const char* keep) {
  std::size_t dropped = static_cast<std::size_t>(keep - window_);
  std::size_t kept = filled_ - dropped;
  if (dropped == 0 && kept == capacity_ && capacity_ != 0) {
    if (capacity_ * 2 > kLongestWindow) {
      // A line longer than the window may grow: its bytes are dropped.
      dropped = filled_;
      kept = 0;
      line_start_lost_ = true;
    } else {
      auto* grown = static_cast<char*>(ReallocateMemory(window_, capacity_ * 2));
      if (grown == nullptr) {
        return Read::kFailed;
      }
      window_ = grown;
      capacity_ *= 2;
    }
  }
  if (window_ == nullptr) {
    window_ = static_cast<char*>(AllocateMemory(kWindow));
    if (window_ == nullptr) {
      return Read::kFailed;
    }
    capacity_ = kWindow;
  }
  if (dropped != 0 && kept != 0) {
    std::memmove(window_, window_ + dropped, kept);
  }
  filled_ = kept;
  window_offset_ += dropped;
  if (at_end_) {
    return Read::kEnd;
  }
  long got = ReadSome(window_ + filled_, capacity_ - filled_);
  if (got < 0) {
    return Read::kFailed;
  }
  if (got == 0) {
    at_end_ = true;
    return Read::kEnd;
  }
  filled_ += static_cast<std::size_t>(got);
  source_offset_ += static_cast<std::uint64_t>(got);
  return Read::kMore;
}

bool RegistryStream::Restart(std::uint64_t offset) {
  if (descriptor_ >= 0) {
    if (lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0) {
      return false;
    }
  } else if (offset > memory_size_) {
    return false;
  }
  source_offset_ = offset;
  window_offset_ = offset;
  filled_ = 0;
  at_end_ = false;
  line_start_lost_ = false;
  return true;
}

}  // namespace installstats::wine_prefix
