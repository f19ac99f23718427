// A host file opened for reading only when it is a regular file: a FIFO
// opens without waiting and is then refused, as are folders and devices. The
// descriptor is the object's, closed with it.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_REGULAR_FILE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_REGULAR_FILE_H

#include <cstddef>
#include <cstdint>

namespace installstats::wine_prefix {

class RegularFile {
 public:
  RegularFile() = default;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // kAbsent: no file lies there, or what lies there is no regular file.
  // kFailed: the file may be there but cannot be opened or tell its status
  // (no right to read it, a fault of the device, no descriptor left): a read
  // error, which is no answer about the file.
  enum class Opened { kOpened, kAbsent, kFailed };
  [[nodiscard]] Opened Open(const char* host_path);
  bool IsOpen() const { return descriptor_ >= 0; }
  // The host's error number (errno) of the last Open that gave kFailed or
  // the last Read that failed; 0 when none did.
  int Error() const { return error_; }
  // The size the file reported when it was opened.
  std::uint64_t Size() const { return size_; }

  // Reads the next bytes, at most room of them, into bytes and sets *count
  // to how many came: 0 at the end of the file. An interrupted read is
  // tried again. False on a read error.
  [[nodiscard]] bool Read(void* bytes, std::size_t room, std::size_t* count);
  // Moves where the next read starts to offset bytes from the file's start.
  [[nodiscard]] bool Seek(std::uint64_t offset);

  // Which file this is, its size and the time of its last change (which no
  // one can set), as they are now: what tells whether it changed between
  // two looks. False when the file cannot say.
  struct Stamp {
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;
    std::int64_t changed_seconds;
    std::int64_t changed_nanoseconds;
  };
  [[nodiscard]] bool StampNow(Stamp* stamp) const;

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
  int error_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_REGULAR_FILE_H
