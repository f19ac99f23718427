#include "platform/wine_prefix/registry/registry_records.h"

#include <sys/random.h>
#include <time.h>

#include <cstring>
#include <utility>

#include "platform/wine_prefix/registry/registry_byte_scan.h"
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

std::size_t Slot(std::uint64_t a, std::size_t mask) {
  return static_cast<std::size_t>(a >> 20) & mask;
}

// What a line read that gave no line means for the pass: lack of memory,
// or a file that cannot be read.
KeyRecords::Read FailureOf(LineReader::Got got) {
  return got == LineReader::Got::kNoMemory ? KeyRecords::Read::kNoMemory
                                           : KeyRecords::Read::kFailed;
}

// Whether a body line says that its key is a link: "#link", blanks around.
bool IsLinkMark(const char* line, const char* line_end) {
  line = SkipBlanks(line, line_end);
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
  const Key wanted = KeyOf(hash);
  std::size_t mask = table_.Size() - 1;
  for (std::size_t i = Slot(wanted.a, mask);; i = (i + 1) & mask) {
    const Key& key = table_[i];
    if (key.b == 0) {
      return nullptr;
    }
    if (key.a == wanted.a && key.b == wanted.b) {
      return &key;
    }
  }
}

KeyRecords::Key* KeyRecords::Place(const Key& wanted) {
  std::size_t mask = table_.Size() - 1;
  for (std::size_t i = Slot(wanted.a, mask);; i = (i + 1) & mask) {
    Key& key = table_[i];
    if (key.b == 0) {
      key = wanted;
      ++keys_;
      return &key;
    }
    if (key.a == wanted.a && key.b == wanted.b) {
      return &key;
    }
  }
}

bool KeyRecords::TableNoted() {
  // At most three slots in four used, counting every noted key as new.
  std::size_t slots = table_.Size() == 0 ? 16 : table_.Size();
  while (slots / 4 * 3 < keys_ + noted_.Size()) {
    if (slots > SIZE_MAX / 4 / sizeof(Key)) {
      return false;
    }
    slots *= 2;
  }
  if (slots != table_.Size()) {
    GrowableBuffer<Key> grown;
    if (!grown.Resize(slots)) {
      return false;
    }
    std::memset(grown.Data(), 0, slots * sizeof(Key));
    std::swap(table_, grown);
    keys_ = 0;
    for (std::size_t k = 0; k < grown.Size(); ++k) {
      if (grown[k].b != 0) {
        Place(grown[k]);
      }
    }
  }
  for (std::size_t k = 0; k < noted_.Size(); ++k) {
    Place(noted_[k]);
  }
  noted_.Clear();
  return true;
}

bool KeyRecords::Note(const PathHash& hash) {
  return (noted_.Size() < kNotedAtMost || TableNoted()) && noted_.Push(KeyOf(hash));
}

KeyRecords::Read KeyRecords::BuildTable() {
  if (!TableNoted()) {
    return Read::kNoMemory;
  }
  noted_ = GrowableBuffer<Key>();
  // A key's first marked section tells where its target lies; the key of
  // every marked section is in the table already.
  for (std::size_t l = 0; l < links_.Size(); ++l) {
    Key* key = Place(KeyOf(links_[l].key));
    if (!key->IsLink()) {
      key->link = static_cast<std::uint32_t>(l + 1);
    }
  }
  return Read::kDone;
}

KeyRecords::Read KeyRecords::ReadFile(LineReader* file) {
  Read read = ReadLines(file);
  return read == Read::kDone ? BuildTable() : read;
}

KeyRecords::Read KeyRecords::ReadLines(LineReader* file) {
  bool at_section = false;
  Read read = ReadHeader(file, &at_section);
  return read == Read::kDone && at_section ? ReadSections(file) : read;
}

KeyRecords::Read KeyRecords::ReadHeader(LineReader* file, bool* at_section) {
  *at_section = false;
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
      return FailureOf(got);
    }
    std::size_t blanks = static_cast<std::size_t>(at - file->Bytes());
    if (at < file->Bytes() + file->Size() && *at == '[') {
      *at_section = true;
      return Read::kDone;
    }
    got = Ensure(file, blanks + kArchLength);
    if (got != LineReader::Got::kLine) {
      return FailureOf(got);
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
  std::uint64_t section_line = 0;
  bool marked = false;
  // Only section lines and link marks matter: the pass goes from one to the
  // next. A section found to be a link has its body read again for where
  // its target lies; links are few and small.
  LineReader::Got got = LineReader::Got::kLine;  // at the first section line
  for (;; got = file->NextOf('[', "#link", 5)) {
    const char* at = nullptr;
    if (got == LineReader::Got::kLine) {
      got = FirstNonBlank(file, &at);
    }
    if (got != LineReader::Got::kLine && got != LineReader::Got::kEnd) {
      return FailureOf(got);
    }
    bool at_end = got == LineReader::Got::kEnd;
    if (!at_end && *at != '[') {
      // "#link" starts the line: only blanks may follow it. A mark ends no
      // body: the section goes on after it.
      got = file->KeepWhole();
      if (got != LineReader::Got::kLine) {
        return FailureOf(got);
      }
      marked = marked || (in_section && IsLinkMark(file->Bytes(), file->Bytes() + file->Size()));
      continue;
    }
    // The end of a body.
    if (in_section && marked) {
      Read read = RecordLink(file, section, section_line, at_end, at_end ? 0 : file->Offset());
      if (read != Read::kDone) {
        return read;
      }
      if (!at_end) {
        got = file->Next();
        if (got == LineReader::Got::kLine) {
          got = FirstNonBlank(file, &at);
        }
        if (got != LineReader::Got::kLine) {
          return FailureOf(got);
        }
      }
    }
    if (at_end) {
      return Read::kDone;
    }
    bool closed = false;
    section_line = file->Offset();
    Read read =
        ReadSectionLine(file, static_cast<std::size_t>(at - file->Bytes()), &closed, &section);
    if (read != Read::kDone) {
      return read;
    }
    // A malformed line ends the body before it; its own belongs to no key.
    in_section = closed;
    marked = false;
  }
}

KeyRecords::Read KeyRecords::RecordLink(LineReader* file, const PathHash& section,
                                        std::uint64_t section_line, bool at_end,
                                        std::uint64_t resume) {
  // The last SymbolicLinkValue line of the body, which ends where the pass is.
  std::uint64_t link_line = kNoLine;
  if (!file->Seek(section_line)) {
    return Read::kFailed;
  }
  LineReader::Got got = file->Next();
  for (;;) {
    if (got == LineReader::Got::kLine) {
      got = file->Next();
    }
    if (got == LineReader::Got::kLine && !at_end && file->Offset() >= resume) {
      break;
    }
    if (got == LineReader::Got::kEnd) {
      break;
    }
    bool named = false;
    if (got == LineReader::Got::kLine) {
      got = IsValueLine(file, u"SymbolicLinkValue", &named);
    }
    if (got != LineReader::Got::kLine) {
      return FailureOf(got);
    }
    if (named) {
      link_line = file->Offset();
    }
  }
  if (links_.Size() >= UINT32_MAX - 1 || !links_.Push(LinkMark{section, link_line})) {
    return Read::kNoMemory;
  }
  return at_end || file->Seek(resume) ? Read::kDone : Read::kFailed;
}

KeyRecords::Read KeyRecords::ReadSectionLine(LineReader* file, std::size_t blanks, bool* closed,
                                             PathHash* key) {
  for (;;) {
    const char* name = file->Bytes() + blanks + 1;
    const std::size_t size = file->Size() - blanks - 1;
    // Components the line shares with the last one, up to a byte that ends
    // a component in both, keep their records.
    const std::size_t limit = size < last_name_.Size() ? size : last_name_.Size();
    const std::size_t common = MatchingLength(name, last_name_.Data(), limit);
    std::size_t shared = 0;
    while (shared < components_.Size() && components_[shared].plain_end != kDecoded &&
           components_[shared].plain_end <= common) {
      std::size_t end = components_[shared].plain_end;
      if (end == common &&
          !(end < size &&
            (name[end] == ']' || (name[end] == '\\' && end + 1 < size && name[end + 1] == '\\')))) {
        break;
      }
      ++shared;
    }
    components_.Truncate(shared);
    // The rest of the name, after the shared components, is hashed on.
    struct ComponentHashes {
      PathHasher hasher;
      GrowableBuffer<Component>* components;
      std::size_t from;  // where in the name the bytes read begin
      bool failed = false;

      void Plain(const char* bytes, std::size_t count) { hasher.PlainBytes(bytes, count); }
      void Unit(char16_t unit) { hasher.Unit(unit); }
      void EndComponent(std::size_t plain_end) {
        hasher.EndComponent();
        std::size_t end = plain_end == kDecoded ? kDecoded : from + plain_end;
        failed = failed || !components->Push(Component{hasher.Save(), end});
      }
    };
    ComponentHashes sink{PathHasher(seed_), &components_, 0};
    if (shared != 0) {
      sink.hasher.Restore(components_[shared - 1].state);
      sink.from = components_[shared - 1].plain_end;
    }
    *closed = ReadSectionName(name + sink.from, name + size, sink);
    if (sink.failed) {
      return Read::kNoMemory;
    }
    if (!*closed && !file->Whole()) {
      // The name goes on past the bytes known: the line is read whole.
      LineReader::Got got = file->KeepWhole();
      if (got != LineReader::Got::kLine) {
        return FailureOf(got);
      }
      components_.Truncate(0);
      last_name_.Clear();
      continue;
    }
    if (!*closed) {
      // A malformed line records nothing, and the next one shares nothing.
      components_.Truncate(0);
      last_name_.Clear();
      return Read::kDone;
    }
    // The key and every key above it exist; those shared were recorded with
    // the last line.
    const std::size_t count = components_.Size();
    std::size_t plain_end = 0;  // the end of the last component read plain
    for (std::size_t c = 0; c < count; ++c) {
      if (c >= shared && !Note(PathHasher::ValueOf(components_[c].state))) {
        return Read::kNoMemory;
      }
      if (components_[c].plain_end != kDecoded) {
        plain_end = components_[c].plain_end;
      }
    }
    *key = sink.hasher.Value();
    if (count == 0 && !Note(*key)) {
      return Read::kNoMemory;
    }
    if (!sections_.Push(Section{file->Offset(), SectionKey(*key)})) {
      return Read::kNoMemory;
    }
    // Only the components read plain are compared with the next line.
    last_name_.Clear();
    if (!last_name_.Append(name, plain_end)) {
      return Read::kNoMemory;
    }
    return Read::kDone;
  }
}

}  // namespace installstats::wine_prefix
