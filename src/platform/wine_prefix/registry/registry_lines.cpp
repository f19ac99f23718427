#include "platform/wine_prefix/registry/registry_lines.h"

#include <cstring>

#include "platform/wine_prefix/registry/registry_units.h"

namespace installstats::wine_prefix {

void ByteDigest::Add(const char* bytes, std::size_t count) {
  std::size_t fill = count_ % 8;
  count_ += count;
  for (; fill != 0 && count != 0; --count, ++bytes) {
    pending_ |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(*bytes)) << (8 * fill);
    if (++fill == 8) {
      Mix(pending_);
      pending_ = 0;
      fill = 0;
    }
  }
  for (; count >= 8; count -= 8, bytes += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    Mix(word);
  }
  for (std::size_t i = 0; i < count; ++i) {
    pending_ |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
  }
}

std::uint64_t ByteDigest::Value() const {
  return ((state_ ^ pending_) * 0x100000001B3u) ^ (count_ * 0x9E3779B97F4A7C15u);
}

bool LineReader::ReadMore() {
  // The byte after those read is a NUL, where a search for the newline stops.
  long got = source_->Read(buffer_.Data() + filled_, buffer_.Capacity() - filled_ - 1);
  if (got < 0) {
    return false;
  }
  at_end_ = got == 0;
  if (digest_reads_) {
    read_digest_.Add(buffer_.Data() + filled_, static_cast<std::size_t>(got));
  }
  filled_ += static_cast<std::size_t>(got);
  buffer_.Data()[filled_] = '\0';
  return true;
}

LineReader::Got LineReader::EndAt(std::size_t end, bool whole) {
  end_ = end;
  whole_ = whole;
  content_end_ = nul_ < end_ ? nul_ : end_;
  return Got::kLine;
}

const char* LineReader::FindNewline() {
  // One search finds the newline or the line's first NUL byte, and goes on
  // past that NUL for the newline.
  const char* data = buffer_.Data();
  const char* at = strchrnul(data + searched_, '\n');
  while (at < data + filled_ && *at == '\0') {
    nul_ = nul_ < filled_ ? nul_ : static_cast<std::size_t>(at - data);
    at = strchrnul(at + 1, '\n');
  }
  return at < data + filled_ ? at : nullptr;
}

LineReader::Got LineReader::FindEnd(bool keep) {
  if (buffer_.Capacity() < kChunk) {
    if (!buffer_.Reserve(kChunk)) {
      return Got::kNoMemory;
    }
    buffer_.Data()[filled_] = '\0';
  }
  for (;;) {
    const char* newline = FindNewline();
    if (newline != nullptr) {
      return EndAt(static_cast<std::size_t>(newline - buffer_.Data()), true);
    }
    searched_ = filled_;
    if (at_end_) {
      EndAt(filled_, true);
      return begin_ == filled_ ? Got::kEnd : Got::kLine;
    }
    if (begin_ != 0) {
      // The line so far moves to the front, to make room after it.
      std::memmove(buffer_.Data(), buffer_.Data() + begin_, filled_ - begin_);
      base_ += begin_;
      filled_ -= begin_;
      searched_ -= begin_;
      nul_ = nul_ < SIZE_MAX ? nul_ - begin_ : nul_;
      begin_ = 0;
      buffer_.Data()[filled_] = '\0';
    }
    if (filled_ + 1 == buffer_.Capacity()) {
      if (!keep) {
        return EndAt(filled_, false);
      }
      if (!buffer_.Reserve(filled_ + 2)) {
        return Got::kNoMemory;
      }
    }
    if (!ReadMore()) {
      return Got::kFailed;
    }
  }
}

LineReader::Got LineReader::SkipRest() {
  if (digesting_) {
    digest_.Add(Bytes(), end_ - begin_);
  }
  for (;;) {
    base_ += filled_;
    filled_ = 0;
    begin_ = 0;
    if (!ReadMore()) {
      return Got::kFailed;
    }
    const void* newline = std::memchr(buffer_.Data(), '\n', filled_);
    if (newline != nullptr || filled_ == 0) {
      end_ = newline != nullptr
                 ? static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.Data())
                 : 0;
      content_end_ = end_;
      whole_ = true;
      return Got::kLine;
    }
    if (digesting_) {
      digest_.Add(buffer_.Data(), filled_);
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
    }
    bool newline = end_ < filled_;
    if (digesting_) {
      digest_.Add(Bytes(), end_ - begin_ + (newline ? 1 : 0));
    }
    if (!newline) {
      begin_ = filled_;
      end_ = filled_;
      content_end_ = filled_;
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
  nul_ = SIZE_MAX;
  return FindEnd(false);
}

LineReader::Got LineReader::KeepWhole() {
  return Whole() ? Got::kLine : FindEnd(true);
}

bool LineReader::Seek(std::uint64_t offset) {
  if (offset < base_ || offset > base_ + filled_) {
    return ReadFrom(offset);
  }
  started_ = false;
  whole_ = true;
  digesting_ = false;
  begin_ = static_cast<std::size_t>(offset - base_);
  end_ = begin_;
  content_end_ = begin_;
  return true;
}

bool LineReader::Restart() {
  return ReadFrom(0);
}

bool LineReader::ReadFrom(std::uint64_t offset) {
  if (!source_->Seek(offset)) {
    return false;
  }
  started_ = false;
  whole_ = true;
  digesting_ = false;
  read_digest_ = ByteDigest();
  base_ = offset;
  filled_ = 0;
  nul_ = SIZE_MAX;
  if (buffer_.Capacity() != 0) {
    buffer_.Data()[0] = '\0';
  }
  begin_ = 0;
  end_ = 0;
  content_end_ = 0;
  at_end_ = false;
  return true;
}

LineReader::Got LineReader::Reread(std::uint64_t count, std::uint64_t digest, bool* same) {
  *same = false;
  if (buffer_.Capacity() < kChunk && !buffer_.Reserve(kChunk)) {
    return Got::kNoMemory;
  }
  if (!ReadFrom(0)) {
    return Got::kFailed;
  }
  ByteDigest again;
  for (std::uint64_t left = count; left != 0;) {
    std::size_t room =
        buffer_.Capacity() < left ? buffer_.Capacity() : static_cast<std::size_t>(left);
    long got = source_->Read(buffer_.Data(), room);
    if (got < 0) {
      return Got::kFailed;
    }
    if (got == 0) {
      break;
    }
    again.Add(buffer_.Data(), static_cast<std::size_t>(got));
    left -= static_cast<std::uint64_t>(got);
  }
  *same = again.Value() == digest;
  return ReadFrom(0) ? Got::kLine : Got::kFailed;
}

LineReader::Got FirstNonBlank(LineReader* lines, const char** at) {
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

LineReader::Got IsSectionLine(LineReader* lines, bool* section) {
  const char* at = nullptr;
  LineReader::Got got = FirstNonBlank(lines, &at);
  *section = got == LineReader::Got::kLine && at < lines->Bytes() + lines->Size() && *at == '[';
  return got;
}

}  // namespace installstats::wine_prefix
