// The bytes of a registry file, read in order through a window of bounded
// size: the whole file is never held at once. The window always starts at
// a line start, unless a line was longer than the window may grow.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_STREAM_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_STREAM_H

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {

class RegistryStream {
 public:
  static constexpr std::size_t kWindow = 128 * 1024;
  static constexpr std::size_t kLongestWindow = 1024 * 1024;

  enum class Read { kMore, kEnd, kFailed };

  RegistryStream() = default;
  RegistryStream(const RegistryStream&) = delete;
  RegistryStream& operator=(const RegistryStream&) = delete;
  ~RegistryStream();

  // Reads the regular file at path; false when it is missing or not a
  // regular file (a FIFO or device is never read, nor waited for).
  [[nodiscard]] bool OpenFile(const char* path);
  // Reads size bytes from memory, at most chunk of them at a time.
  void OpenMemory(const char* bytes, std::size_t size, std::size_t chunk);

  const char* Begin() const { return window_; }
  const char* End() const { return window_ + filled_; }
  // The file offset of a position in the window.
  std::uint64_t OffsetOf(const char* at) const {
    return window_offset_ + static_cast<std::uint64_t>(at - window_);
  }

  // Drops the window's bytes before keep and reads more after the rest,
  // growing the window when keep is its start and it is full; when it may
  // grow no more, all its bytes are dropped and LineStartLost() is true.
  // kEnd when there is nothing more to read (the window is kept as it is).
  Read ReadOn(const char* keep);
  // Whether the window's first byte is not known to start a line.
  bool LineStartLost() const { return line_start_lost_; }
  void FoundLineStart() { line_start_lost_ = false; }
  // Goes back to offset (a line start), with an empty window.
  [[nodiscard]] bool Restart(std::uint64_t offset);

 private:
  // Reads up to room bytes into at; -1 on failure.
  long ReadSome(char* at, std::size_t room);

  int descriptor_ = -1;
  const char* memory_ = nullptr;
  std::size_t memory_size_ = 0;
  std::size_t memory_chunk_ = 0;
  std::uint64_t source_offset_ = 0;  // of the next byte to read
  bool at_end_ = false;

  char* window_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t window_offset_ = 0;
  bool line_start_lost_ = false;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_STREAM_H
