#include "platform/wine_prefix/registry/registry_records.h"

#include <sys/random.h>
#include <time.h>

#include <cstring>

#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/registry/registry_section_line.h"
#include "platform/wine_prefix/registry/registry_value_name.h"

namespace installstats::wine_prefix {
namespace {

constexpr char kHeader[] = "WINE REGISTRY Version 2";
constexpr std::size_t kHeaderLength = sizeof(kHeader) - 1;
constexpr char kArch64[] = "#arch=win64";
constexpr std::size_t kArchLength = sizeof(kArch64) - 1;

std::uint64_t FreshSeed() {
  std::uint64_t seed = 0;
  if (getrandom(&seed, sizeof(seed), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(seed))) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    seed = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
           reinterpret_cast<std::uintptr_t>(&seed);
  }
  return seed;
}

std::size_t Slot(const PathHash& hash, std::size_t mask) {
  return static_cast<std::size_t>(hash.a) & mask;
}

// Whether a body line says that its key is a link: "#link", blanks around.
bool IsLinkMark(const char* line, const char* line_end) {
  while (line < line_end && (*line == ' ' || *line == '\t')) {
    ++line;
  }
  while (line_end > line && (line_end[-1] == ' ' || line_end[-1] == '\t' || line_end[-1] == '\r')) {
    --line_end;
  }
  return line_end - line == 5 && std::memcmp(line, "#link", 5) == 0;
}

}  // namespace

KeyRecords::KeyRecords() : seed_(FreshSeed()) {}

const KeyRecords::Key* KeyRecords::Find(const PathHash& hash) const {
  if (table_.Size() == 0) {
    return nullptr;
  }
  std::size_t mask = table_.Size() - 1;
  for (std::size_t i = Slot(hash, mask);; i = (i + 1) & mask) {
    const Key& key = table_[i];
    if ((key.flags & kUsed) == 0) {
      return nullptr;
    }
    if (key.hash == hash) {
      return &key;
    }
  }
}

bool KeyRecords::Grow() {
  std::size_t slots = table_.Size() == 0 ? 1024 : table_.Size() * 2;
  GrowableBuffer<Key> grown;
  if (slots > SIZE_MAX / 2 / sizeof(Key) || !grown.Resize(slots)) {
    return false;
  }
  std::memset(grown.Data(), 0, slots * sizeof(Key));
  std::size_t mask = slots - 1;
  for (std::size_t k = 0; k < table_.Size(); ++k) {
    const Key& key = table_[k];
    if ((key.flags & kUsed) != 0) {
      std::size_t i = Slot(key.hash, mask);
      while ((grown[i].flags & kUsed) != 0) {
        i = (i + 1) & mask;
      }
      grown[i] = key;
    }
  }
  table_ = static_cast<GrowableBuffer<Key>&&>(grown);
  return true;
}

KeyRecords::Key* KeyRecords::Insert(const PathHash& hash) {
  if ((keys_ + 1) * 2 > table_.Size() && !Grow()) {
    return nullptr;
  }
  std::size_t mask = table_.Size() - 1;
  for (std::size_t i = Slot(hash, mask);; i = (i + 1) & mask) {
    Key& key = table_[i];
    if ((key.flags & kUsed) == 0) {
      key = Key{hash, kNoLine, kUsed};
      ++keys_;
      return &key;
    }
    if (key.hash == hash) {
      return &key;
    }
  }
}

KeyRecords::Read KeyRecords::ReadFile(LineReader* file) {
  // The header line: exactly the header, a CR allowed after it.
  LineReader::Got got = file->Next();
  if (got == LineReader::Got::kNoMemory) {
    return Read::kNoMemory;
  }
  if (got != LineReader::Got::kLine) {
    return got == LineReader::Got::kEnd ? Read::kNotRegistry : Read::kFailed;
  }
  std::size_t size = file->Size();
  if (!file->Whole() || size < kHeaderLength ||
      std::memcmp(file->Bytes(), kHeader, kHeaderLength) != 0 ||
      (size > kHeaderLength &&
       (size > kHeaderLength + 1 || file->Bytes()[kHeaderLength] != '\r'))) {
    return Read::kNotRegistry;
  }
  // Then which kind of prefix this is, up to the first section line.
  for (;;) {
    got = file->Next();
    const char* at = nullptr;
    if (got == LineReader::Got::kLine) {
      got = FirstNonBlank(file, &at);
    }
    if (got == LineReader::Got::kEnd) {
      return Read::kDone;
    }
    if (got != LineReader::Got::kLine) {
      return got == LineReader::Got::kNoMemory ? Read::kNoMemory : Read::kFailed;
    }
    std::size_t blanks = static_cast<std::size_t>(at - file->Bytes());
    if (at < file->Bytes() + file->Size() && *at == '[') {
      return ReadSections(file);
    }
    got = Ensure(file, blanks + kArchLength);
    if (got != LineReader::Got::kLine) {
      return got == LineReader::Got::kNoMemory ? Read::kNoMemory : Read::kFailed;
    }
    at = file->Bytes() + blanks;
    if (file->Size() - blanks >= kArchLength && std::memcmp(at, kArch64, kArchLength) == 0) {
      wow64_ = true;
    }
  }
}

KeyRecords::Read KeyRecords::ReadSections(LineReader* file) {
  any_section_line_ = true;
  // The section whose body is being read, if its line was well formed.
  bool in_section = false;
  PathHash section{};
  bool marked = false;
  std::uint64_t link_line = kNoLine;
  auto end_section = [&] {
    if (in_section && marked) {
      Key* key = const_cast<Key*>(Find(section));
      if ((key->flags & kLink) == 0) {
        key->flags |= kLink;
        key->link_line = link_line;
      }
    }
    in_section = false;
  };

  LineReader::Got got = LineReader::Got::kLine;  // at the first section line
  for (;; got = file->Next()) {
    const char* at = nullptr;
    if (got == LineReader::Got::kLine) {
      got = FirstNonBlank(file, &at);
    }
    if (got == LineReader::Got::kEnd) {
      end_section();
      return Read::kDone;
    }
    if (got != LineReader::Got::kLine) {
      return got == LineReader::Got::kNoMemory ? Read::kNoMemory : Read::kFailed;
    }
    const char* end = file->Bytes() + file->Size();
    if (at == end) {
      continue;
    }
    if (*at == '[') {
      end_section();
      std::size_t blanks = static_cast<std::size_t>(at - file->Bytes());
      // The name ends within the bytes known, or the line is read whole.
      for (;;) {
        std::size_t room = static_cast<std::size_t>(end - at);
        if (!name_.Reserve(room) || !components_.Reserve(16)) {
          return Read::kNoMemory;
        }
        components_.Clear();
        bool fits = true;
        std::size_t length = 0;
        bool closed = ReadSectionName(at + 1, end, name_.Data(), &length, [&](std::size_t count) {
          fits = fits && components_.Push(count);
        });
        if (!fits) {
          return Read::kNoMemory;
        }
        if (closed || file->Whole()) {
          in_section = closed;
          break;
        }
        got = file->KeepWhole();
        if (got != LineReader::Got::kLine) {
          return got == LineReader::Got::kNoMemory ? Read::kNoMemory : Read::kFailed;
        }
        at = file->Bytes() + blanks;
        end = file->Bytes() + file->Size();
      }
      if (!in_section) {
        continue;  // a malformed line: its body belongs to no key
      }
      // Every key on the way to the section's key exists.
      PathHasher hasher(seed_);
      std::size_t hashed = 0;
      for (std::size_t c = 0; c < components_.Size(); ++c) {
        hasher.Add(name_.Data() + hashed, components_[c] - hashed);
        hashed = components_[c];
        if (Insert(hasher.Value()) == nullptr) {
          return Read::kNoMemory;
        }
      }
      section = hasher.Value();
      if (components_.Size() == 0 && Insert(section) == nullptr) {
        return Read::kNoMemory;
      }
      if (!sections_.Push(Section{section, file->Offset()})) {
        return Read::kNoMemory;
      }
      marked = false;
      link_line = kNoLine;
      continue;
    }
    if (!in_section) {
      continue;
    }
    if (*at == '#') {
      // Only a line that starts "#link" is read whole, for the blanks after it.
      std::size_t blanks = static_cast<std::size_t>(at - file->Bytes());
      got = Ensure(file, blanks + 5);
      if (got == LineReader::Got::kLine && file->Size() - blanks >= 5 &&
          std::memcmp(file->Bytes() + blanks, "#link", 5) == 0) {
        got = file->KeepWhole();
        marked = marked || IsLinkMark(file->Bytes(), file->Bytes() + file->Size());
      }
      if (got != LineReader::Got::kLine) {
        return got == LineReader::Got::kNoMemory ? Read::kNoMemory : Read::kFailed;
      }
      continue;
    }
    if (*at == '"') {
      bool named = false;
      got = IsValueLine(file, u"SymbolicLinkValue", &named);
      if (got != LineReader::Got::kLine) {
        return got == LineReader::Got::kNoMemory ? Read::kNoMemory : Read::kFailed;
      }
      if (named) {
        link_line = file->Offset();
      }
    }
  }
}

}  // namespace installstats::wine_prefix
