// Where the bytes of a registry file come from, and what tells that they
// have not changed between two looks.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_FILE_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/common/regular_file.h"

namespace installstats::wine_prefix {

// What tells that a source's bytes have not changed between two looks: for
// a file, which file it is, its size and its change time. settled: no
// change can have been made since without changing them, as the change time
// lies well behind the clock that stamps changes (which runs a tick late).
struct SourceState {
  std::uint64_t identity[4];
  bool settled;
  bool SameAs(const SourceState& other) const {
    return std::memcmp(identity, other.identity, sizeof identity) == 0;
  }
};

// Where the bytes of a registry file come from: the file itself, or a test's
// own bytes.
class ByteSource {
 public:
  // Reads at most room bytes from the current offset into at: how many, 0
  // at the end, -1 when the bytes cannot be read.
  virtual long Read(char* at, std::size_t room) = 0;
  // Moves the current offset; false when the source cannot.
  virtual bool Seek(std::uint64_t offset) = 0;
  virtual SourceState State() = 0;
  // How many bytes the source held when it was opened, if it can tell.
  virtual std::uint64_t Size() const { return UINT64_MAX; }

 protected:
  ~ByteSource() = default;
};

// The prefix's registry file, open for reading.
class RegistryFile final : public ByteSource {
 public:
  // kAbsent when the file is missing or not a regular file (a FIFO or device
  // is never read, nor waited for).
  [[nodiscard]] RegularFile::Opened Open(const char* path) { return file_.Open(path); }
  bool IsOpen() const { return file_.IsOpen(); }
  std::uint64_t Size() const override { return file_.Size(); }
  long Read(char* at, std::size_t room) override;
  bool Seek(std::uint64_t offset) override { return file_.Seek(offset); }
  SourceState State() override;

 private:
  RegularFile file_;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_FILE_H
