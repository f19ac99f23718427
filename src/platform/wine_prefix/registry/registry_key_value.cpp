#include "platform/wine_prefix/registry/registry_key_value.h"

#include <cstring>

#include "platform/wine_prefix/registry/registry_section_line.h"
#include "platform/wine_prefix/registry/registry_value.h"
#include "platform/wine_prefix/registry/registry_value_name.h"

namespace installstats::wine_prefix {
namespace {

// The body lines of a key's sections, one after the other, as if the
// sections were one. A section whose line does not name the key (the
// records told only by a hash) is passed over.
class KeyLines {
 public:
  KeyLines(LineReader* file, const FoundKey& key) : file_(file), key_(key) {}

  LineReader::Got Next() {
    for (;;) {
      if (!in_body_) {
        if (section_ >= key_.sections.Size()) {
          return LineReader::Got::kEnd;
        }
        bool named = false;
        LineReader::Got got = EnterSection(&named);
        if (got != LineReader::Got::kLine) {
          return got;
        }
        if (!named) {
          ++section_;
          continue;
        }
        in_body_ = true;
      }
      LineReader::Got got = file_->Next();
      bool section = false;
      if (got == LineReader::Got::kLine) {
        got = IsSectionLine(file_, &section);
      }
      if (got == LineReader::Got::kEnd || section) {
        in_body_ = false;
        ++section_;
        continue;
      }
      return got;
    }
  }

  std::size_t Section() const { return section_; }

  // Goes back to a line that Next gave in section; Next gives it again.
  bool Return(std::size_t section, std::uint64_t line) {
    section_ = section;
    in_body_ = true;
    return file_->Seek(line);
  }

 private:
  // Reads the line of the section, and whether it names the key.
  LineReader::Got EnterSection(bool* named) {
    *named = false;
    if (!file_->Seek(key_.sections[section_])) {
      return LineReader::Got::kFailed;
    }
    LineReader::Got got = file_->Next();
    // The name is read from the bytes known; only a name that goes on past
    // them makes the line be read whole.
    for (;;) {
      if (got != LineReader::Got::kLine) {
        return got == LineReader::Got::kEnd ? LineReader::Got::kFailed : got;
      }
      const char* at = static_cast<const char*>(std::memchr(file_->Bytes(), '[', file_->Size()));
      const char* end = file_->Bytes() + file_->Size();
      GrowableBuffer<char16_t> name;
      if (at == nullptr || !name.Reserve(static_cast<std::size_t>(end - at))) {
        return at == nullptr ? LineReader::Got::kFailed : LineReader::Got::kNoMemory;
      }
      SectionPath path{name.Data()};
      bool closed = ReadSectionName(at + 1, end, path);
      if (!closed && !file_->Whole()) {
        got = file_->KeepWhole();
        continue;
      }
      *named = closed && path.length == key_.path.Length() &&
               (path.length == 0 ||
                std::memcmp(name.Data(), key_.path.Units(), path.length * sizeof(char16_t)) == 0);
      break;
    }
    return LineReader::Got::kLine;
  }

  LineReader* file_;
  const FoundKey& key_;
  std::size_t section_ = 0;
  bool in_body_ = false;
};

// A read that ends the walk over the key's lines: lack of memory, or a
// failed read, which leaves the value unreadable and so reported as absent.
bool Failed(LineReader::Got got) {
  return got == LineReader::Got::kNoMemory || got == LineReader::Got::kFailed;
}
platform::Status FailureStatus(LineReader::Got got) {
  return got == LineReader::Got::kNoMemory ? platform::kOutOfMemory : platform::kFileNotFound;
}

}  // namespace

platform::Status ReadKeyValue(LineReader* file, const FoundKey& key, const char16_t* value_name,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  // The last line that gives the value.
  KeyLines lines(file, key);
  bool found = false;
  std::size_t found_section = 0;
  std::uint64_t found_line = 0;
  for (;;) {
    LineReader::Got got = lines.Next();
    bool named = false;
    if (got == LineReader::Got::kLine) {
      got = IsValueLine(file, value_name, &named);
    }
    if (Failed(got)) {
      return FailureStatus(got);
    }
    if (got == LineReader::Got::kEnd) {
      break;
    }
    if (named) {
      found = true;
      found_section = lines.Section();
      found_line = file->Offset();
    }
  }
  if (!found) {
    return platform::kFileNotFound;
  }
  // That line and the lines its data goes on over.
  if (!lines.Return(found_section, found_line)) {
    return platform::kFileNotFound;
  }
  GrowableBuffer<char> text;
  for (;;) {
    LineReader::Got got = lines.Next();
    if (got == LineReader::Got::kLine) {
      got = file->KeepWhole();
    }
    if (Failed(got)) {
      return FailureStatus(got);
    }
    if (got == LineReader::Got::kEnd) {
      break;
    }
    if ((text.Size() != 0 && !text.Push('\n')) || !text.Append(file->Bytes(), file->Size())) {
      return platform::kOutOfMemory;
    }
    if (!ValueLineGoesOn(file->Bytes(), file->Size())) {
      break;
    }
  }
  return QueryRegistryValue(text.Data(), text.Size(), value_name, type, data, size);
}

}  // namespace installstats::wine_prefix
