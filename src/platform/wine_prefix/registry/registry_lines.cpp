#include "platform/wine_prefix/registry/registry_lines.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "platform/wine_prefix/common/regular_file.h"

namespace installstats::wine_prefix {

LineReader::~LineReader() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

bool LineReader::OpenFile(const char* path) {
  descriptor_ = OpenRegularFile(path, nullptr);
  return descriptor_ >= 0;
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
  if (descriptor_ >= 0) {
    for (;;) {
      ssize_t count = read(descriptor_, at, room);
      if (count >= 0 || errno != EINTR) {
        got = static_cast<long>(count);
        break;
      }
    }
    if (got < 0) {
      return false;
    }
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

LineReader::Got LineReader::Next() {
  if (started_) {
    if (!whole_) {
      // The rest of a long line streams by until its newline.
      for (;;) {
        base_ += filled_;
        filled_ = 0;
        begin_ = 0;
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
          break;
        }
      }
    } else if (end_ == filled_) {
      begin_ = filled_;
      return Got::kEnd;  // the line ended the file
    }
    begin_ = end_ + 1;
  }
  started_ = true;
  searched_ = begin_;
  return FindEnd(false);
}

LineReader::Got LineReader::KeepWhole() {
  return whole_ ? Got::kLine : FindEnd(true);
}

bool LineReader::Seek(std::uint64_t offset) {
  started_ = false;
  whole_ = true;
  if (offset >= base_ && offset <= base_ + filled_) {
    begin_ = static_cast<std::size_t>(offset - base_);
    end_ = begin_;
    return true;
  }
  if (descriptor_ >= 0 && lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0) {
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
    const char* byte = lines->Bytes();
    const char* end = byte + lines->Size();
    while (byte < end && (*byte == ' ' || *byte == '\t')) {
      ++byte;
    }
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
