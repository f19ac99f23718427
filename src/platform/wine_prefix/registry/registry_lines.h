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
#include <cstring>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/registry/registry_file.h"
#include "platform/wine_prefix/registry/registry_result.h"
#include "platform/wine_prefix/registry/registry_units.h"

namespace installstats::wine_prefix {

// A hash of the bytes of a run of lines, newlines included, however the run
// is split into calls: four words of eight bytes at a time, each into a
// state of its own, so that no multiply waits for the one before.
class ByteDigest {
 public:
  void Add(const char* bytes, std::size_t count);
  std::uint64_t Value() const;
  std::uint64_t Count() const { return count_; }

 private:
  static constexpr std::size_t kBlock = 32;
  void MixBlock(const char* block);

  std::uint64_t state_[4] = {0x6A09E667F3BCC908u, 0xBB67AE8584CAA73Bu, 0x3C6EF372FE94F82Bu,
                             0xA54FF53A5F1D36F1u};
  char pending_[kBlock] = {};  // the bytes after the last whole block
  std::uint64_t count_ = 0;
};

class LineReader {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;

  enum class Got { kLine, kEnd, kFailed, kNoMemory };

  explicit LineReader(ByteSource* source) : source_(source) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Moves on to the next line: the first one after Seek. Inline, as the pass
  // calls it for every line; reading more is done out of line.
  Got Next() {
    if (!started_ || !whole_ || end_ == filled_) {
      return NextAfterLine();
    }
    begin_ = end_ + 1;
    searched_ = begin_;
    return FindEnd(false);
  }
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
  // Whether the current line's text holds a backslash, which any line that
  // a value goes on from does. One search serves the lines up to the next.
  bool HoldsBackslash() { return Found('\\', &backslash_) < content_end_; }

  // Starts a digest of the lines passed over from the current one on, which
  // is not in it yet, and ends it; Seek ends it too.
  void StartDigest() {
    digest_ = ByteDigest();
    digesting_ = true;
    digest_from_ = begin_;
  }
  void EndDigest() { digesting_ = false; }
  std::uint64_t Digest() {
    DigestUpTo(begin_);
    return digest_.Value();
  }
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
  // Next for the first line, after a line longer than the buffer, and at the
  // end of the bytes.
  Got NextAfterLine();
  // Finds the end of the line that starts at begin_, reading as needed.
  Got FindEnd(bool keep) {
    const void* newline = searched_ < filled_
                              ? std::memchr(buffer_.Data() + searched_, '\n', filled_ - searched_)
                              : nullptr;
    return newline != nullptr
               ? EndAt(static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.Data()),
                       true)
               : ReadToEnd(keep);
  }
  // FindEnd where the bytes in memory hold no newline after searched_.
  Got ReadToEnd(bool keep);
  // Sets end_ and whole_, and where the line's text ends.
  Got EndAt(std::size_t end, bool whole) {
    end_ = end;
    whole_ = whole;
    std::size_t nul = FirstNul();
    content_end_ = nul < end_ ? nul : end_;
    return Got::kLine;
  }
  // Streams past the rest of a line longer than the buffer.
  Got SkipRest();
  // The first NUL byte from begin_ on (the one kept after the bytes read,
  // when they hold none).
  std::size_t FirstNul() { return Found('\0', &nul_); }
  // The first byte from begin_ on in the bytes in memory (filled_, where a
  // NUL is kept, when they hold none), searched for only when *found, from
  // an earlier search, lies before begin_ or was forgotten (SIZE_MAX).
  std::size_t Found(char byte, std::size_t* found) {
    if (*found == SIZE_MAX || *found < begin_) {
      const void* at = std::memchr(buffer_.Data() + begin_, byte, filled_ - begin_);
      *found = at != nullptr
                   ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.Data())
                   : filled_;
    }
    return *found;
  }
  // Forgets what the searches found, when the bytes in memory move.
  void ForgetFound() {
    nul_ = SIZE_MAX;
    backslash_ = SIZE_MAX;
  }
  // Adds the bytes digested up to end, of those in memory, to the digest.
  void DigestUpTo(std::size_t end);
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
  // The first NUL byte and the first backslash from a line's start on, each
  // found once for the lines before it (Found).
  std::size_t nul_ = SIZE_MAX;
  std::size_t backslash_ = SIZE_MAX;
  bool whole_ = true;
  ByteDigest digest_;
  bool digesting_ = false;
  std::size_t digest_from_ = 0;  // the first byte in memory not in digest_ yet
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
inline LineReader::Got FirstNonBlank(LineReader* lines, const char** at) {
  for (;;) {
    const char* end = lines->Bytes() + lines->Size();
    const char* byte = SkipSpaces(lines->Bytes(), end);
    if (byte < end || lines->Whole()) {
      *at = byte;
      return LineReader::Got::kLine;
    }
    LineReader::Got got = lines->KeepWhole();
    if (got != LineReader::Got::kLine) {
      return got;
    }
  }
}

// Whether the current line's first byte that is not blank is '['.
LineReader::Got IsSectionLine(LineReader* lines, bool* section);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_LINES_H
