#include "platform/wine_prefix/registry/registry_records.h"

#include <sys/random.h>
#include <time.h>

#include <cstring>
#include <utility>

#include "platform/wine_prefix/common/system_calls.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_escapes.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

constexpr char kHeader[] = "WINE REGISTRY Version 2";
constexpr std::size_t kHeaderLength = sizeof(kHeader) - 1;
constexpr char kArchMark[] = "#arch=";
constexpr std::size_t kArchMarkLength = sizeof(kArchMark) - 1;
constexpr char kLinkMark[] = "#link";
constexpr std::size_t kLinkMarkLength = sizeof(kLinkMark) - 1;

std::uint64_t FreshSeed() {
  std::uint64_t seed = 0;
  if (kSystemCalls.getrandom(&seed, sizeof(seed), GRND_NONBLOCK) !=
      static_cast<ssize_t>(sizeof(seed))) {
    timespec now{};
    kSystemCalls.clock_gettime(CLOCK_MONOTONIC, &now);
    seed = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
           reinterpret_cast<std::uintptr_t>(&seed);
  }
  return seed;
}

std::uint64_t Mix64(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDu;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53u;
  return x ^ (x >> 33);
}

// What a line read that gave no line means for the pass: lack of memory,
// or a file that cannot be read.
KeyRecords::Read FailureOf(LineReader::Got got) {
  return got == LineReader::Got::kNoMemory ? KeyRecords::Read::kNoMemory
                                           : KeyRecords::Read::kFailed;
}

bool StartsWith(const char* at, const char* end, const char* word, std::size_t length) {
  return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, word, length) == 0;
}

}  // namespace

void PathHasher::AddPath(const char16_t* units, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (units[i] == u'\\') {
      EndComponent();
    } else {
      Unit(units[i]);
    }
  }
  if (length != 0) {
    EndComponent();
  }
}

PathHash PathHasher::Value() const {
  return PathHash{Mix64(a_), static_cast<std::uint32_t>(Mix64(b_ ^ 0xC2B2AE3D27D4EB4Fu))};
}

KeyRecords::KeyRecords() : seed_(FreshSeed()) {}

std::size_t KeyRecords::SlotOf(const PathHash& key) const {
  std::size_t mask = table_.Size() - 1;
  for (std::size_t i = static_cast<std::size_t>(key.a) & mask;; i = (i + 1) & mask) {
    if (!table_[i].used || table_[i].hash == key) {
      return i;
    }
  }
}

bool KeyRecords::Find(const PathHash& key, bool* link) const {
  if (table_.Size() == 0) {
    return false;
  }
  const Key& slot = table_[SlotOf(key)];
  *link = slot.used && slot.link;
  return slot.used;
}

bool KeyRecords::Grow() {
  std::size_t slots = table_.Size() == 0 ? 1024 : table_.Size() * 2;
  GrowableBuffer<Key> grown;
  if (slots > SIZE_MAX / 2 / sizeof(Key) || !grown.Resize(slots)) {
    return false;
  }
  std::memset(grown.Data(), 0, slots * sizeof(Key));
  std::swap(table_, grown);
  for (std::size_t k = 0; k < grown.Size(); ++k) {
    if (grown[k].used) {
      table_[SlotOf(grown[k].hash)] = grown[k];
    }
  }
  return true;
}

bool KeyRecords::Add(const PathHash& key, bool* link) {
  // At most three slots in four used.
  if (keys_ + 1 > table_.Size() / 4 * 3 && !Grow()) {
    return false;
  }
  Key& slot = table_[SlotOf(key)];
  if (!slot.used) {
    slot = Key{key, true, false};
    ++keys_;
  }
  if (link != nullptr) {
    *link = slot.link;
  }
  return true;
}

KeyRecords::Read KeyRecords::ReadFile(LineReader* file) {
  bool at_section = false;
  Read read = ReadHeader(file, &at_section);
  if (read == Read::kDone && at_section) {
    read = ReadSections(file);
  }
  read_digest_ = file->ReadDigest();
  read_count_ = file->ReadCount();
  return read;
}

KeyRecords::Read KeyRecords::ReadHeader(LineReader* file, bool* at_section) {
  *at_section = false;
  if (!file->Restart()) {
    return Read::kFailed;
  }
  // The header line: exactly the header, a CR allowed after it.
  LineReader::Got got = file->Next();
  if (got != LineReader::Got::kLine) {
    return got == LineReader::Got::kEnd ? Read::kNotRegistry : FailureOf(got);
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
    if (got != LineReader::Got::kLine) {
      return got == LineReader::Got::kEnd ? Read::kDone : FailureOf(got);
    }
    if (at < file->Bytes() + file->Size() && *at == '[') {
      *at_section = true;
      return Read::kDone;
    }
    if (!TakeArch(file, at)) {
      return Read::kDone;
    }
  }
}

bool KeyRecords::TakeArch(const LineReader* file, const char* at) {
  const char* end = file->Bytes() + file->Size();
  if (!StartsWith(at, end, kArchMark, kArchMarkLength)) {
    return true;
  }
  // The name alone, a CR allowed after it; a line cut short names none.
  const char* name = at + kArchMarkLength;
  std::size_t length = static_cast<std::size_t>(end - name);
  if (length != 0 && name[length - 1] == '\r') {
    --length;
  }
  int arch = 0;
  if (file->Whole() && length == 5 && std::memcmp(name, "win32", 5) == 0) {
    arch = 32;
  } else if (file->Whole() && length == 5 && std::memcmp(name, "win64", 5) == 0) {
    arch = 64;
  }
  if (arch == 0 || (arch_ != 0 && arch != arch_)) {
    return false;
  }
  arch_ = arch;
  return true;
}

KeyRecords::Read KeyRecords::ReadSections(LineReader* file) {
  any_section_line_ = true;
  // The section whose body is being read, if its line was well formed, and
  // whether the line is data that the line before goes on over.
  bool in_section = false;
  bool continuation = false;
  for (LineReader::Got got = LineReader::Got::kLine;; got = file->Next()) {
    const char* at = nullptr;
    if (got == LineReader::Got::kLine) {
      got = FirstNonBlank(file, &at);
    }
    if (got != LineReader::Got::kLine && got != LineReader::Got::kEnd) {
      return FailureOf(got);
    }
    bool at_end = got == LineReader::Got::kEnd;
    const char* end = file->Bytes() + file->Size();
    if (!at_end && (continuation || *at != '[')) {
      // Any line that starts with the link mark is one; a mark ends no body.
      if (in_section && !continuation && StartsWith(at, end, kLinkMark, kLinkMarkLength)) {
        Section& section = sections_[sections_.Size() - 1];
        section.marked = true;
        if (section.link_depth == 0) {
          MarkLink(section.key);
        }
      }
      // While no key is open, an architecture line can end the load.
      bool stop = !in_section && !TakeArch(file, at);
      continuation =
          in_section && file->Whole() && ValueLineGoesOn(file->Bytes(), file->Size(), continuation);
      if (!stop) {
        continue;
      }
      at_end = true;
    }
    // The end of a body.
    if (in_section) {
      sections_[sections_.Size() - 1].digest = file->Digest();
    }
    if (at_end) {
      return Read::kDone;
    }
    bool closed = false;
    Section section{file->Offset(), 0, {}, 0, false, false};
    Read read = ReadSectionLine(file, at, &closed, &section);
    if (read != Read::kDone) {
      return read;
    }
    // A malformed line ends the body before it; its own belongs to no key.
    in_section = closed;
    any_below_link_ = any_below_link_ || section.link_depth != 0;
    if (closed && !sections_.Push(section)) {
      return Read::kNoMemory;
    }
    file->RestartDigest();
  }
}

KeyRecords::Read KeyRecords::ReadSectionLine(LineReader* file, const char* bracket, bool* closed,
                                             Section* section) {
  for (;;) {
    // Each key above the key exists too.
    components_.Clear();
    PathHasher hasher(seed_);
    EscapedText name(bracket + 1, file->Bytes() + file->Size(), ']');
    bool in_component = false;
    char16_t unit = 0;
    while (name.Next(&unit)) {
      if (unit != u'\\') {
        hasher.Unit(FoldUnit(unit));
        in_component = true;
      } else if (in_component) {
        hasher.EndComponent();
        in_component = false;
        if (!components_.Push(hasher.Value())) {
          return Read::kNoMemory;
        }
      }
    }
    if (!name.Closed() && !file->Whole()) {
      // The name goes on past the bytes known: the line is read whole.
      std::size_t blanks = static_cast<std::size_t>(bracket - file->Bytes());
      LineReader::Got got = file->KeepWhole();
      if (got != LineReader::Got::kLine) {
        return FailureOf(got);
      }
      bracket = file->Bytes() + blanks;
      continue;
    }
    *closed = name.Closed();
    if (!*closed) {
      return Read::kDone;
    }
    if (in_component) {
      hasher.EndComponent();
      if (!components_.Push(hasher.Value())) {
        return Read::kNoMemory;
      }
    }
    section->key = hasher.Value();
    // The key and those above it exist, up to a link: a key written below a
    // link lies where the link leads, and only the lookup reads where that
    // is (see PlaceBelowLinks).
    for (std::size_t c = 0; c < components_.Size(); ++c) {
      bool link = false;
      if (!Add(components_[c], &link)) {
        return Read::kNoMemory;
      }
      if (link) {
        section->link_depth = static_cast<std::uint32_t>(c + 1);
        return Read::kDone;
      }
    }
    return components_.Size() != 0 || Add(section->key) ? Read::kDone : Read::kNoMemory;
  }
}

}  // namespace installstats::wine_prefix
