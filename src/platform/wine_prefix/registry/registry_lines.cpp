#include "platform/wine_prefix/registry/registry_lines.h"

#include <cstring>

#include "platform/wine_prefix/registry/registry_units.h"

namespace installstats::wine_prefix {

void ByteDigest::MixBlock(const char* block) {
  for (int lane = 0; lane < 4; ++lane) {
    std::uint64_t word = 0;
    std::memcpy(&word, block + 8 * lane, 8);
    state_[lane] = (state_[lane] ^ word) * 0x100000001B3u;
  }
}

void ByteDigest::Add(const char* bytes, std::size_t count) {
  std::size_t fill = count_ % kBlock;
  count_ += count;
  if (fill != 0) {
    std::size_t take = kBlock - fill < count ? kBlock - fill : count;
    std::memcpy(pending_ + fill, bytes, take);
    bytes += take;
    count -= take;
    if (fill + take < kBlock) {
      return;
    }
    MixBlock(pending_);
  }
  for (; count >= kBlock; count -= kBlock, bytes += kBlock) {
    MixBlock(bytes);
  }
  std::memcpy(pending_, bytes, count);
}

std::uint64_t ByteDigest::Value() const {
  // The pending bytes as one more block, zeros after them; the count tells
  // how many were real.
  ByteDigest last = *this;
  std::memset(last.pending_ + count_ % kBlock, 0, kBlock - count_ % kBlock);
  last.MixBlock(last.pending_);
  std::uint64_t value = count_ * 0x9E3779B97F4A7C15u;
  for (std::uint64_t lane : last.state_) {
    value = (value ^ lane) * 0xFF51AFD7ED558CCDu;
    value ^= value >> 29;
  }
  return value;
}

bool LineReader::ReadMore() {
  // The byte after those read is a NUL, where a search for one stops.
  long got = source_->Read(buffer_.Data() + filled_, buffer_.Capacity() - filled_ - 1);
  if (got < 0) {
    return false;
  }
  at_end_ = got == 0;
  if (digest_reads_) {
    read_digest_.Add(buffer_.Data() + filled_, static_cast<std::size_t>(got));
  }
  // A search that found nothing stopped at filled_, and the bytes go on now.
  if (nul_ == filled_) {
    nul_ = SIZE_MAX;
  }
  if (backslash_ == filled_) {
    backslash_ = SIZE_MAX;
  }
  filled_ += static_cast<std::size_t>(got);
  buffer_.Data()[filled_] = '\0';
  return true;
}

void LineReader::DigestUpTo(std::size_t end) {
  if (digesting_ && end > digest_from_) {
    digest_.Add(buffer_.Data() + digest_from_, end - digest_from_);
    digest_from_ = end;
  }
}

LineReader::Got LineReader::ReadToEnd(bool keep) {
  if (buffer_.Capacity() < kChunk) {
    if (!buffer_.Reserve(kChunk)) {
      return Got::kNoMemory;
    }
    buffer_.Data()[filled_] = '\0';
  }
  for (;;) {
    searched_ = filled_;
    if (at_end_) {
      EndAt(filled_, true);
      return begin_ == filled_ ? Got::kEnd : Got::kLine;
    }
    if (begin_ != 0) {
      // The line so far moves to the front, to make room after it.
      DigestUpTo(begin_);
      std::memmove(buffer_.Data(), buffer_.Data() + begin_, filled_ - begin_);
      base_ += begin_;
      filled_ -= begin_;
      searched_ -= begin_;
      digest_from_ -= digest_from_ < begin_ ? digest_from_ : begin_;
      ForgetFound();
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
    const void* newline = std::memchr(buffer_.Data() + searched_, '\n', filled_ - searched_);
    if (newline != nullptr) {
      return EndAt(static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.Data()),
                   true);
    }
  }
}

LineReader::Got LineReader::SkipRest() {
  for (;;) {
    DigestUpTo(filled_);
    base_ += filled_;
    filled_ = 0;
    begin_ = 0;
    digest_from_ = 0;
    ForgetFound();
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
  }
}

LineReader::Got LineReader::NextAfterLine() {
  if (started_) {
    if (!whole_) {
      Got got = SkipRest();
      if (got != Got::kLine) {
        return got;
      }
    }
    if (end_ == filled_) {
      begin_ = filled_;
      content_end_ = filled_;
      return Got::kEnd;  // the line ended the file
    }
    begin_ = end_ + 1;
  }
  started_ = true;
  searched_ = begin_;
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
  ForgetFound();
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
  ForgetFound();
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

// For a line of blanks, at points past its text, so the bound is tested before the byte.
LineReader::Got IsSectionLine(LineReader* lines, bool* section) {
  const char* at = nullptr;
  LineReader::Got got = FirstNonBlank(lines, &at);
  *section = got == LineReader::Got::kLine && at < lines->Bytes() + lines->Size() && *at == '[';
  return got;
}

}  // namespace installstats::wine_prefix
