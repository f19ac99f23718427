// The lines of a registry file, read in order from start to end. As Wine
// reads them, a line ends at its first NUL byte: the bytes after it, up to
// the newline, are part of no line. A line is handed out whole when it fits
// in the read buffer (or its NUL is in it), else as its first bytes;
// only a line that the caller asks to keep makes the buffer grow, and every
// other long line is passed over as it streams by. So memory follows the
// longest line that had to be read whole, never the file.
//
// The lines passed over while the caller asks for it go into a digest: a
// key's sections are told to hold the same bytes when they are read again
// as when the pass over the file read them.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H

#include <cstddef>
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/registry/registry_file.h"
#include "platform/wine_prefix/registry/registry_result.h"

namespace installstats::wine_prefix {

// A hash of the bytes of a run of lines, newlines included, taken eight
// bytes at a time: every byte of the file goes through one.
class ByteDigest {
 public:
  void Add(const char* bytes, std::size_t count);
  std::uint64_t Value() const;
  std::uint64_t Count() const { return count_; }

 private:
  void Mix(std::uint64_t word) { state_ = (state_ ^ word) * 0x100000001B3u; }

  std::uint64_t state_ = 0x6A09E667F3BCC908u;
  std::uint64_t pending_ = 0;  // the bytes after the last whole eight
  std::uint64_t count_ = 0;
};

class LineReader {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;

  enum class Got { kLine, kEnd, kFailed, kNoMemory };

  explicit LineReader(ByteSource* source) : source_(source) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Moves on to the next line: the first one after Seek.
  Got Next();
  // Makes the current line whole in memory, however long it is.
  Got KeepWhole();
  // Goes back (or on) to offset, a line start: Next gives the line there.
  // Bytes still in memory are not read again.
  [[nodiscard]] bool Seek(std::uint64_t offset);
  // Goes back to the start, reading every byte again.
  [[nodiscard]] bool Restart();

  // The current line without its newline: the whole line when Whole(), else
  // its first Size() bytes (at least kChunk of them).
  const char* Bytes() const { return buffer_.Data() + begin_; }
  std::size_t Size() const { return content_end_ - begin_; }
  bool Whole() const { return whole_ || content_end_ != end_; }
  std::uint64_t Offset() const { return base_ + begin_; }

  // Starts a digest of the lines passed over from the current one on, which
  // is not in it yet, and ends it; Seek ends it too.
  void StartDigest() {
    digest_ = ByteDigest();
    digesting_ = true;
  }
  void EndDigest() { digesting_ = false; }
  std::uint64_t Digest() const { return digest_.Value(); }
  // The digest of every byte read from the source since the last Restart,
  // while DigestReads(true).
  void DigestReads(bool digest) { digest_reads_ = digest; }
  std::uint64_t ReadDigest() const { return read_digest_.Value(); }
  std::uint64_t ReadCount() const { return read_digest_.Count(); }
  // Reads the source's first count bytes again, in the memory the reader
  // already has, and tells through *same whether they give digest (a source
  // now shorter does not).
  [[nodiscard]] Got Reread(std::uint64_t count, std::uint64_t digest, bool* same);
  ByteSource* Source() const { return source_; }

 private:
  // Finds the end of the line that starts at begin_, reading as needed.
  Got FindEnd(bool keep);
  // Sets end_ and whole_, and where the line's text ends.
  Got EndAt(std::size_t end, bool whole);
  // Moves past the current line, if there is one: kLine when the next one
  // may start at begin_.
  Got PassLine();
  // Streams past the rest of a line longer than the buffer.
  Got SkipRest();
  // The current line's newline from searched_ on, noting its first NUL
  // byte; null when the bytes known hold none.
  const char* FindNewline();
  // Reads more bytes after filled_; false on a read error.
  bool ReadMore();
  // Forgets the bytes in memory and reads on from offset.
  bool ReadFrom(std::uint64_t offset);

  ByteSource* source_;
  GrowableBuffer<char> buffer_;
  std::size_t filled_ = 0;
  std::uint64_t base_ = 0;  // file offset of the buffer's first byte
  bool at_end_ = false;
  bool started_ = false;  // whether there is a current line
  std::size_t begin_ = 0;
  std::size_t end_ = 0;          // its newline, or the end of the bytes known
  std::size_t content_end_ = 0;  // its first NUL byte, or end_
  std::size_t searched_ = 0;
  std::size_t nul_ = SIZE_MAX;  // the current line's first NUL byte, once found
  bool whole_ = true;
  ByteDigest digest_;
  bool digesting_ = false;
  ByteDigest read_digest_;
  bool digest_reads_ = false;
};

// What a read that gave neither a line nor the end tells: lack of memory, or
// a file that could not be read.
inline RegistryResult FailureOf(LineReader::Got got) {
  return got == LineReader::Got::kNoMemory ? RegistryResult::kNoMemory
                                           : RegistryResult::kUnreadable;
}

// The first byte of the current line that is not a blank (see SkipSpaces),
// through *at: Bytes() + Size() when there is none. The line is made whole
// only when its known bytes are all blanks.
LineReader::Got FirstNonBlank(LineReader* lines, const char** at);

// Whether the current line's first byte that is not blank is '['.
LineReader::Got IsSectionLine(LineReader* lines, bool* section);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H
