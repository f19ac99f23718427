// The lines of a registry file, read in order from start to end. A line is
// handed out whole when it fits in the read buffer, else as its first bytes;
// only a line that the caller asks to keep makes the buffer grow, and every
// other long line is passed over as it streams by. So memory follows the
// longest line that had to be read whole, never the file.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H

#include <cstddef>
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/common/regular_file.h"

namespace installstats::wine_prefix {

class LineReader {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;

  enum class Got { kLine, kEnd, kFailed, kNoMemory };

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Reads the regular file at path; false when it is missing or not a
  // regular file (a FIFO or device is never read, nor waited for).
  [[nodiscard]] bool OpenFile(const char* path);
  // Reads size bytes from memory, at most chunk of them at a time.
  void OpenMemory(const char* bytes, std::size_t size, std::size_t chunk);

  // Moves on to the next line: the first one after opening or Seek.
  Got Next();
  // Moves on to the next line whose first byte that is not blank is first,
  // or whose first bytes that are not blank are word (of word_length bytes,
  // at least two, not starting with first or a blank); the lines between go
  // by unread.
  Got NextOf(char first, const char* word, std::size_t word_length);
  // Makes the current line whole in memory, however long it is.
  Got KeepWhole();
  // Goes back (or on) to offset, a line start: Next gives the line there.
  [[nodiscard]] bool Seek(std::uint64_t offset);

  // The current line without its newline: the whole line when Whole(), else
  // its first Size() bytes (at least kChunk of them).
  const char* Bytes() const { return buffer_.Data() + begin_; }
  std::size_t Size() const { return end_ - begin_; }
  bool Whole() const { return whole_; }
  std::uint64_t Offset() const { return base_ + begin_; }

  // Bytes taken from the file so far, for tests of how often it is read.
  std::uint64_t BytesRead() const { return bytes_read_; }

 private:
  // Finds the end of the line that starts at begin_, reading as needed.
  Got FindEnd(bool keep);
  // Moves past the current line, if there is one: kLine when the next one
  // may start at begin_.
  Got PassLine();
  // Streams past the rest of a line longer than the buffer.
  Got SkipRest();

  // Reads more bytes after filled_; false on a read error.
  bool ReadMore();

  RegularFile file_;
  const char* memory_ = nullptr;
  std::size_t memory_size_ = 0;
  std::size_t memory_chunk_ = 0;

  GrowableBuffer<char> buffer_;
  std::size_t filled_ = 0;
  std::uint64_t base_ = 0;    // file offset of the buffer's first byte
  std::uint64_t source_ = 0;  // file offset of the next byte to read
  bool at_end_ = false;
  std::uint64_t bytes_read_ = 0;

  bool front_line_start_ = true;  // whether the buffer's first byte starts a line
  bool started_ = false;          // whether there is a current line
  std::size_t begin_ = 0;
  std::size_t end_ = 0;  // its newline, or the end of the bytes known
  std::size_t searched_ = 0;
  bool whole_ = false;
};

// The first byte of the current line that is not a blank (space or tab),
// through *at: Bytes() + Size() when there is none. The line is made whole
// only when its known bytes are all blanks.
LineReader::Got FirstNonBlank(LineReader* lines, const char** at);

// Whether the current line's first byte that is not blank is '['.
LineReader::Got IsSectionLine(LineReader* lines, bool* section);

// Makes sure that the current line's first count bytes are in memory (all
// of it when it is shorter).
LineReader::Got Ensure(LineReader* lines, std::size_t count);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H
