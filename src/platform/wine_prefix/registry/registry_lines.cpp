#include "platform/wine_prefix/registry/registry_lines.h"

#include <cstring>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_byte_scan.h"

namespace installstats::wine_prefix {

LineReader::~LineReader() = default;

bool LineReader::OpenFile(const char* path) {
  return file_.Open(path);
}

void LineReader::OpenMemory(const char* bytes, std::size_t size, std::size_t chunk) {
  memory_ = bytes;
  memory_size_ = size;
  memory_chunk_ = chunk != 0 ? chunk : 1;
}

bool LineReader::ReadMore() {
  char* at = buffer_.Data() + filled_;
  std::size_t room = buffer_.Capacity() - filled_;
  long got = 0;
  if (file_.IsOpen()) {
    std::size_t count = 0;
    if (!file_.Read(at, room, &count)) {
      return false;
    }
    got = static_cast<long>(count);
  } else {
    std::uint64_t left = source_ < memory_size_ ? memory_size_ - source_ : 0;
    std::size_t count = room < memory_chunk_ ? room : memory_chunk_;
    count = count < left ? count : static_cast<std::size_t>(left);
    if (count != 0) {
      std::memcpy(at, memory_ + source_, count);
    }
    got = static_cast<long>(count);
  }
  if (got == 0) {
    at_end_ = true;
  }
  filled_ += static_cast<std::size_t>(got);
  source_ += static_cast<std::uint64_t>(got);
  bytes_read_ += static_cast<std::uint64_t>(got);
  return true;
}

LineReader::Got LineReader::FindEnd(bool keep) {
  if (buffer_.Capacity() < kChunk && !buffer_.Reserve(kChunk)) {
    return Got::kNoMemory;
  }
  for (;;) {
    const char* from = buffer_.Data() + searched_;
    const void* newline = std::memchr(from, '\n', filled_ - searched_);
    if (newline != nullptr) {
      end_ = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.Data());
      whole_ = true;
      return Got::kLine;
    }
    searched_ = filled_;
    if (at_end_) {
      end_ = filled_;
      whole_ = true;
      return begin_ == filled_ ? Got::kEnd : Got::kLine;
    }
    if (begin_ != 0) {
      // The line so far moves to the front, to make room after it.
      front_line_start_ = true;
      std::memmove(buffer_.Data(), buffer_.Data() + begin_, filled_ - begin_);
      base_ += begin_;
      filled_ -= begin_;
      searched_ -= begin_;
      begin_ = 0;
    }
    if (filled_ == buffer_.Capacity()) {
      if (!keep) {
        end_ = filled_;
        whole_ = false;
        return Got::kLine;
      }
      if (!buffer_.Reserve(filled_ + 1)) {
        return Got::kNoMemory;
      }
    }
    if (!ReadMore()) {
      return Got::kFailed;
    }
  }
}

LineReader::Got LineReader::SkipRest() {
  for (;;) {
    base_ += filled_;
    filled_ = 0;
    begin_ = 0;
    front_line_start_ = false;
    if (!ReadMore()) {
      return Got::kFailed;
    }
    if (filled_ == 0) {
      end_ = 0;
      whole_ = true;
      return Got::kEnd;
    }
    const void* newline = std::memchr(buffer_.Data(), '\n', filled_);
    if (newline != nullptr) {
      end_ = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.Data());
      whole_ = true;
      return Got::kLine;
    }
  }
}

LineReader::Got LineReader::PassLine() {
  if (started_) {
    if (!whole_) {
      Got got = SkipRest();
      if (got != Got::kLine) {
        return got;
      }
    } else if (end_ == filled_) {
      begin_ = filled_;
      return Got::kEnd;  // the line ended the file
    }
    begin_ = end_ + 1;
  }
  started_ = true;
  return Got::kLine;
}

LineReader::Got LineReader::Next() {
  Got got = PassLine();
  if (got != Got::kLine) {
    return got;
  }
  searched_ = begin_;
  return FindEnd(false);
}

LineReader::Got LineReader::NextOf(char first, const char* word, std::size_t word_length) {
  Got passed = PassLine();
  if (passed != Got::kLine) {
    return passed;
  }
  if (buffer_.Capacity() < kChunk && !buffer_.Reserve(kChunk)) {
    return Got::kNoMemory;
  }
  std::size_t from = begin_;  // where to look on
  bool from_line_start = true;
  for (;;) {
    char* data = buffer_.Data();
    const char* end = data + filled_;
    // Each first byte or start of word in turn, until one starts a line. The
    // word's first two bytes are looked for: every section's "#time" line
    // shares the first of "#link".
    for (const char* found = data + from;; ++found) {
      found = FindByteOrPair(found, end, first, word[0], word[1]);
      if (found == end) {
        break;
      }
      // A word cut off by the end of the bytes known is looked at again
      // with the rest of its line, which is kept below.
      if (*found != first && (static_cast<std::size_t>(end - found) < word_length ||
                              std::memcmp(found, word, word_length) != 0)) {
        continue;
      }
      std::size_t start = static_cast<std::size_t>(found - data);
      while (start > from && (data[start - 1] == ' ' || data[start - 1] == '\t')) {
        --start;
      }
      bool line_start = start == 0 ? front_line_start_ : data[start - 1] == '\n';
      if (line_start) {
        begin_ = start;
        searched_ = start;
        return FindEnd(false);
      }
    }
    // Nothing here: keep the last line only if it may still turn out to be
    // one, with nothing but blanks or the start of word so far.
    const char* newline = static_cast<const char*>(memrchr(data + from, '\n', filled_ - from));
    std::size_t keep = newline != nullptr ? static_cast<std::size_t>(newline - data) + 1 : from;
    bool live = newline != nullptr || from_line_start;
    if (live) {
      const char* at = SkipBlanks(data + keep, end);
      std::size_t rest = static_cast<std::size_t>(end - at);
      live = rest < word_length && std::memcmp(at, word, rest) == 0;
    }
    if (at_end_) {
      begin_ = filled_;
      end_ = filled_;
      whole_ = true;
      return Got::kEnd;
    }
    if (!live) {
      keep = filled_;
    }
    bool keep_line_start = live ? (keep == 0 ? front_line_start_ : true) : false;
    if (keep == 0 && filled_ == buffer_.Capacity() && !buffer_.Reserve(filled_ + 1)) {
      return Got::kNoMemory;  // blanks that fill the buffer: it grows for them
    }
    std::memmove(data, data + keep, filled_ - keep);
    base_ += keep;
    filled_ -= keep;
    front_line_start_ = keep_line_start;
    begin_ = 0;
    from = 0;
    from_line_start = keep_line_start;
    if (!ReadMore()) {
      return Got::kFailed;
    }
  }
}

LineReader::Got LineReader::KeepWhole() {
  return whole_ ? Got::kLine : FindEnd(true);
}

bool LineReader::Seek(std::uint64_t offset) {
  started_ = false;
  whole_ = true;
  if (offset >= base_ && offset <= base_ + filled_ && (offset != base_ || front_line_start_)) {
    begin_ = static_cast<std::size_t>(offset - base_);
    end_ = begin_;
    return true;
  }
  front_line_start_ = true;
  if (file_.IsOpen() && !file_.Seek(offset)) {
    return false;
  }
  base_ = offset;
  source_ = offset;
  filled_ = 0;
  begin_ = 0;
  end_ = 0;
  at_end_ = false;
  return true;
}

LineReader::Got FirstNonBlank(LineReader* lines, const char** at) {
  for (;;) {
    const char* end = lines->Bytes() + lines->Size();
    const char* byte = SkipBlanks(lines->Bytes(), end);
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

LineReader::Got IsSectionLine(LineReader* lines, bool* section) {
  const char* at = nullptr;
  LineReader::Got got = FirstNonBlank(lines, &at);
  *section = got == LineReader::Got::kLine && at < lines->Bytes() + lines->Size() && *at == '[';
  return got;
}

LineReader::Got Ensure(LineReader* lines, std::size_t count) {
  return lines->Size() >= count || lines->Whole() ? LineReader::Got::kLine : lines->KeepWhole();
}

}  // namespace installstats::wine_prefix
