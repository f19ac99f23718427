#include "platform/wine_prefix/registry/registry_scan.h"

#include <sys/random.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/wine_prefix/common/system_calls.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_escapes.h"
#include "platform/wine_prefix/registry/registry_key_value.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

constexpr char kHeader[] = "WINE REGISTRY Version 2";
constexpr std::size_t kHeaderLength = sizeof(kHeader) - 1;
constexpr char kArchMark[] = "#arch=";
constexpr std::size_t kArchMarkLength = sizeof(kArchMark) - 1;
constexpr char kLinkMark[] = "#link";
constexpr std::size_t kLinkMarkLength = sizeof(kLinkMark) - 1;
constexpr std::size_t kNodeLength = sizeof(kWow6432NodeFolded) / sizeof(char16_t) - 1;
constexpr char16_t kClassesNode[] = u"SOFTWARE\\CLASSES\\WOW6432NODE";
constexpr std::size_t kClassesNodeLength = sizeof(kClassesNode) / sizeof(char16_t) - 1;
constexpr std::size_t kClassesLength = 16;  // SOFTWARE\CLASSES
// Names passed over are noted by their first components: a path wanted once
// the pass has begun is known to lie after every name passed over that it
// shares none of them with.
constexpr std::size_t kNotedDepth = 3;
// Its size follows the file's, a bit for each 4 bytes, up to 128 KiB.
constexpr std::size_t kFewestPassedWords = 64;
constexpr std::size_t kMostPassedWords = 16384;
// Paths a pass compares names with, at most, and links followed from the
// requested path to one of them: links that lead on and on widen no further
// (the walk asks for the paths it needs then).
constexpr std::size_t kMostWanted = 128;
constexpr std::size_t kMostHops = 33;
// Where each hive's keys lie in the paths that links name, folded.
constexpr const char16_t* kHiveRoots[kHives] = {u"\\REGISTRY\\MACHINE",
                                                u"\\REGISTRY\\USER\\.DEFAULT",
                                                u"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000"};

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

bool StartsWith(const char* at, const char* end, const char* word, std::size_t length) {
  return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, word, length) == 0;
}

// Whether the value line at at may name SymbolicLinkValue: its name starts
// with an S of either case, an escape or a byte beyond ASCII.
bool MayNameLink(const char* at, const char* end) {
  char second = at + 1 < end ? at[1] : '\0';
  return second == 'S' || second == 's' || second == '\\' || (second & 0x80) != 0;
}

// The hash of a path's first components that the filter of names passed
// over keeps: unseeded, as its errors cost time only, so that the same file
// is read alike on every call.
constexpr std::uint64_t kNotedBasis = 0xCBF29CE484222325u;
std::uint64_t NoteUnit(std::uint64_t noted, std::uint32_t unit) {
  return ((noted << 7) | (noted >> 57)) ^ unit;  // a short chain per unit; Mix64 ends it
}

// The units of a name as written, escapes decoded, into *path (folded).
bool DecodePath(const char* bytes, std::size_t size, GrowableBuffer<char16_t>* units,
                KeyPath* path) {
  units->Clear();
  EscapedText text(bytes, bytes + size, ']');
  char16_t unit = 0;
  while (text.Next(&unit)) {
    if (!units->Push(unit)) {
      return false;
    }
  }
  return path->Assign(units->Data(), units->Size());
}

// The components of a folded path, one call each.
template <typename Visit>
void ForEachComponent(const char16_t* units, std::size_t length, Visit visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || units[i] == u'\\') {
      if (i > start) {
        visit(units + start, i - start, i);
      }
      start = i + 1;
    }
  }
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

// Everything ReadName tells of a section line's name.
struct HiveScan::Name {
  // For the name after it: the bytes of its first noted components and the
  // separator after them (0 when it has fewer), and those up to where no
  // path could take it (0 when one could to its end).
  std::size_t noted_bytes = 0;
  std::size_t dead_bytes = 0;
  const char* closing = nullptr;  // just after its ']'; null for a malformed line
  bool reached = false;           // the whole name lies on a wanted path
  PathHash key{};
  std::uint32_t below = kNoLink;  // the met link key it is written below or names
  std::size_t below_depth = 0;    // that key's components
};

HiveScan::HiveScan(Hive hive, bool view32) : hive_(hive), view32_(view32), seed_(FreshSeed()) {}

// --- Wanted paths and cursors along them.

void HiveScan::BeginComponent(Cursor* cursor) const {
  cursor->at = 0;
  cursor->as_node = redirected_;
  cursor->as_path = cursor->start < cursor->end;
  std::size_t length = 0;
  const char16_t* units = units_.Data();
  while (cursor->start + length < cursor->end && units[cursor->start + length] != u'\\') {
    ++length;
  }
  cursor->component = length;
}

void HiveScan::Begin(Cursor* cursor, const Span& path) const {
  cursor->start = path.start;
  cursor->end = path.start + path.length;
  cursor->taken = 0;
  cursor->alive = true;
  BeginComponent(cursor);
}

void HiveScan::Step(Cursor* cursor, char16_t unit) const {
  if (cursor->as_path &&
      (cursor->at >= cursor->component || units_[cursor->start + cursor->at] != unit)) {
    cursor->as_path = false;
  }
  if (cursor->as_node && (cursor->at >= kNodeLength || kWow6432NodeFolded[cursor->at] != unit)) {
    cursor->as_node = false;
  }
  ++cursor->at;
  cursor->alive = cursor->as_path || cursor->as_node;
}

bool HiveScan::EndComponent(Cursor* cursor) const {
  if (!cursor->alive) {
    return false;
  }
  if (cursor->as_path && cursor->at == cursor->component) {
    cursor->start += cursor->component + 1;
    ++cursor->taken;
  } else if (!cursor->as_node || cursor->at != kNodeLength) {
    cursor->alive = false;
    return false;
  }
  BeginComponent(cursor);
  return true;
}

bool HiveScan::Follows(const Span& wanted, const char16_t* units, std::size_t length,
                       std::size_t* taken) const {
  Cursor cursor{};
  Begin(&cursor, wanted);
  ForEachComponent(units, length, [&](const char16_t* component, std::size_t size, std::size_t) {
    for (std::size_t i = 0; i < size && cursor.alive; ++i) {
      Step(&cursor, component[i]);
    }
    EndComponent(&cursor);
  });
  *taken = cursor.taken;
  return cursor.alive;
}

bool HiveScan::StoreUnits(const char16_t* units, std::size_t length, Span* span) {
  span->start = units_.Size();
  span->length = length;
  return units_.Append(units, length);
}

bool HiveScan::Want(const char16_t* units, std::size_t length) {
  return AddWanted(units, length, 0, 0);
}

bool HiveScan::MaybePassed(const char16_t* units, std::size_t length) const {
  std::uint64_t noted = kNotedBasis;
  std::size_t depth = 0;
  ForEachComponent(units, length, [&](const char16_t* component, std::size_t size, std::size_t) {
    for (std::size_t i = 0; i < size && depth < kNotedDepth; ++i) {
      noted = NoteUnit(noted, component[i]);
    }
    if (depth < kNotedDepth) {
      noted = NoteUnit(noted, 0x10000);
      ++depth;
    }
  });
  if (depth == 0 || passed_.Size() == 0) {
    return depth == 0;
  }
  std::uint64_t bits[2] = {};
  FilterBits(Mix64(noted), bits);
  return (passed_[bits[0] / 64] >> (bits[0] % 64) & 1) != 0 &&
         (passed_[bits[1] / 64] >> (bits[1] % 64) & 1) != 0;
}

void HiveScan::FilterBits(std::uint64_t prefix, std::uint64_t bits[2]) const {
  std::uint64_t mask = static_cast<std::uint64_t>(passed_.Size()) * 64 - 1;
  bits[0] = prefix & mask;
  bits[1] = (prefix >> 32) & mask;
}

void HiveScan::NotePassed(std::uint64_t prefix) {
  std::uint64_t bits[2] = {};
  FilterBits(prefix, bits);
  for (std::uint64_t bit : bits) {
    passed_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

bool HiveScan::AddWanted(const char16_t* units, std::size_t length, std::size_t unsure_depth,
                         std::size_t hops) {
  for (std::size_t w = 0; w < wanted_.Size(); ++w) {
    const Span& path = wanted_[w].path;
    if (path.length == length &&
        std::char_traits<char16_t>::compare(units_.Data() + path.start, units, length) == 0) {
      wanted_[w].unsure_depth =
          unsure_depth < wanted_[w].unsure_depth ? unsure_depth : wanted_[w].unsure_depth;
      return true;
    }
  }
  if (wanted_.Size() == kMostWanted) {
    return true;
  }
  Wanted wanted{{0, 0}, unsure_depth, hops};
  dead_bytes_ = 0;  // names take other ways now
  if (!StoreUnits(units, length, &wanted.path) || !wanted_.Push(wanted)) {
    return false;
  }
  std::size_t index = wanted_.Size() - 1;
  // Below Software\Classes\Wow6432Node, a 32-bit process also sees the keys
  // of Software\Classes.
  if (view32_ && length >= kClassesNodeLength &&
      std::char_traits<char16_t>::compare(units, kClassesNode, kClassesNodeLength) == 0 &&
      (length == kClassesNodeLength || units[kClassesNodeLength] == u'\\')) {
    if (!scratch_.Resize(0) || !scratch_.Append(units, kClassesLength) ||
        !scratch_.Append(units + kClassesNodeLength, length - kClassesNodeLength)) {
      return false;
    }
    GrowableBuffer<char16_t> shared;
    if (!shared.Append(scratch_.Data(), scratch_.Size()) ||
        !AddWanted(shared.Data(), shared.Size(),
                   unsure_depth == 0 || !MaybePassed(shared.Data(), shared.Size()) ? unsure_depth
                                                                                   : SIZE_MAX,
                   hops)) {
      return false;
    }
  }
  for (std::uint32_t link = 0; link < links_.Size(); ++link) {
    if (!WidenBy(index, link)) {
      return false;
    }
  }
  return true;
}

bool HiveScan::WidenBy(std::size_t wanted, std::uint32_t link) {
  const Link& key = links_[link];
  std::size_t taken = 0;
  if (!key.has_target || key.target_hive != hive_ || wanted_[wanted].hops == kMostHops ||
      !Follows(wanted_[wanted].path, units_.Data() + key.path.start, key.path.length, &taken)) {
    return true;
  }
  // The target, then the rest of the wanted path.
  const Span& path = wanted_[wanted].path;
  std::size_t rest = 0;
  std::size_t seen = 0;
  ForEachComponent(units_.Data() + path.start, path.length,
                   [&](const char16_t*, std::size_t size, std::size_t end) {
                     if (seen++ == taken) {
                       rest = end - size;
                     }
                   });
  GrowableBuffer<char16_t> widened;
  if (!widened.Append(units_.Data() + key.target.start, key.target.length)) {
    return false;
  }
  if (taken < seen && (!widened.Push(u'\\') ||
                       !widened.Append(units_.Data() + path.start + rest, path.length - rest))) {
    return false;
  }
  std::size_t target_depth = 0;
  ForEachComponent(widened.Data(), key.target.length,
                   [&](const char16_t*, std::size_t, std::size_t) { ++target_depth; });
  bool passed = MaybePassed(units_.Data() + key.target.start, key.target.length);
  return AddWanted(widened.Data(), widened.Size(), passed ? SIZE_MAX : target_depth,
                   wanted_[wanted].hops + 1);
}

bool HiveScan::FollowLink(std::uint32_t link) {
  std::size_t count = wanted_.Size();
  for (std::size_t w = 0; w < count; ++w) {
    if (!WidenBy(w, link)) {
      return false;
    }
  }
  return true;
}

// --- The key table.

PathHash HiveScan::HashOf(const char16_t* units, std::size_t length) const {
  PathHasher hasher(seed_);
  hasher.AddPath(units, length);
  return hasher.Value();
}

std::size_t HiveScan::SlotOf(const PathHash& key) const {
  std::size_t mask = table_.Size() - 1;
  for (std::size_t i = static_cast<std::size_t>(key.a) & mask;; i = (i + 1) & mask) {
    if (!table_[i].used || table_[i].hash == key) {
      return i;
    }
  }
}

const HiveScan::Key* HiveScan::Find(const PathHash& key) const {
  if (table_.Size() == 0) {
    return nullptr;
  }
  const Key& slot = table_[SlotOf(key)];
  return slot.used ? &slot : nullptr;
}

bool HiveScan::Grow() {
  std::size_t slots = table_.Size() == 0 ? 64 : table_.Size() * 2;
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

bool HiveScan::Add(const PathHash& key, std::size_t* slot) {
  // At most three slots in four used.
  if (keys_ + 1 > table_.Size() / 4 * 3 && !Grow()) {
    return false;
  }
  std::size_t at = SlotOf(key);
  if (!table_[at].used) {
    table_[at] = Key{key, kNoLink, true, false};
    ++keys_;
  }
  if (slot != nullptr) {
    *slot = at;
  }
  return true;
}

// --- What the pass tells.

bool HiveScan::Reaches(const KeyPath& key) const {
  for (std::size_t w = 0; w < wanted_.Size(); ++w) {
    std::size_t taken = 0;
    bool f = Follows(wanted_[w].path, key.Units(), key.Length(), &taken);
    if (f && taken >= wanted_[w].unsure_depth) {
      return true;
    }
  }
  const Key* found = Find(HashOf(key.Units(), key.Length()));
  return found != nullptr && found->marked;
}

bool HiveScan::Exists(const KeyPath& key) const {
  return key.Components() == 0 || Find(HashOf(key.Units(), key.Length())) != nullptr;
}

bool HiveScan::IsLink(const KeyPath& path) const {
  PathHasher hasher(seed_);
  const Key* found = Find(hasher.Value());
  if (found != nullptr && found->marked) {
    return path.Components() == 0;
  }
  const char16_t* units = path.Units();
  for (std::size_t i = 0; i < path.Length(); ++i) {
    if (units[i] != u'\\') {
      hasher.Unit(units[i]);
    }
    if (i + 1 != path.Length() && units[i + 1] != u'\\') {
      continue;
    }
    hasher.EndComponent();
    found = Find(hasher.Value());
    if (found != nullptr && found->marked) {
      return i + 1 == path.Length();
    }
  }
  return false;
}

bool HiveScan::TargetOf(const KeyPath& key, LinkTarget* target) const {
  const Key* found = Find(HashOf(key.Units(), key.Length()));
  if (found == nullptr || found->link == kNoLink || !links_[found->link].has_target) {
    return false;
  }
  const Link& link = links_[found->link];
  *target = LinkTarget{link.target_hive, units_.Data() + link.target.start, link.target.length};
  return true;
}

bool HiveScan::SectionsOf(const KeyPath& key, GrowableBuffer<SectionMark>* sections) const {
  sections->Clear();
  PathHash hash = HashOf(key.Units(), key.Length());
  for (std::size_t i = 0; i < marks_.Size(); ++i) {
    if (mark_keys_[i] == hash && !sections->Push(marks_[i])) {
      return false;
    }
  }
  return true;
}

// --- The pass.

RegistryResult HiveScan::ReadFile(LineReader* file) {
  table_.Clear();
  keys_ = 0;
  links_.Clear();
  met_.Clear();
  marks_.Clear();
  mark_keys_.Clear();
  section_ = Section{};
  any_section_line_ = false;
  arch_ = 0;
  for (std::size_t w = 0; w < wanted_.Size(); ++w) {
    wanted_[w].unsure_depth = 0;
  }
  std::size_t words = kFewestPassedWords;
  while (words < kMostPassedWords && words * 64 * 4 < file->Source()->Size()) {
    words *= 2;
  }
  if (!passed_.Resize(words) || !Grow()) {
    return RegistryResult::kNoMemory;
  }
  std::memset(passed_.Data(), 0, words * sizeof(std::uint64_t));
  std::memset(last_noted_, 0, sizeof(last_noted_));
  noted_bytes_ = 0;
  dead_bytes_ = 0;
  bool at_section = false;
  RegistryResult read = ReadHeader(file, &at_section);
  redirected_ = view32_ && arch_ == 64;
  if (read == RegistryResult::kFound && at_section) {
    read = ReadSections(file);
  }
  read_digest_ = file->ReadDigest();
  read_count_ = file->ReadCount();
  return read;
}

RegistryResult HiveScan::ReadHeader(LineReader* file, bool* at_section) {
  *at_section = false;
  if (!file->Restart()) {
    return RegistryResult::kUnreadable;
  }
  // The header line: exactly the header, a CR allowed after it.
  LineReader::Got got = file->Next();
  if (got != LineReader::Got::kLine) {
    return got == LineReader::Got::kEnd ? RegistryResult::kAbsent : FailureOf(got);
  }
  std::size_t size = file->Size();
  if (!file->Whole() || size < kHeaderLength ||
      std::memcmp(file->Bytes(), kHeader, kHeaderLength) != 0 ||
      (size > kHeaderLength &&
       (size > kHeaderLength + 1 || file->Bytes()[kHeaderLength] != '\r'))) {
    return RegistryResult::kAbsent;
  }
  // Then which kind of prefix this is, up to the first section line.
  for (;;) {
    got = file->Next();
    const char* at = nullptr;
    if (got == LineReader::Got::kLine) {
      got = FirstNonBlank(file, &at);
    }
    if (got != LineReader::Got::kLine) {
      return got == LineReader::Got::kEnd ? RegistryResult::kFound : FailureOf(got);
    }
    if (at < file->Bytes() + file->Size() && *at == '[') {
      *at_section = true;
      return RegistryResult::kFound;
    }
    if (!TakeArch(file, at)) {
      return RegistryResult::kFound;
    }
  }
}

bool HiveScan::TakeArch(const LineReader* file, const char* at) {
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

bool HiveScan::OpensNoKey(bool* no_key) {
  KeyPath written;
  if (!DecodePath(name_bytes_.Data(), name_bytes_.Size(), &scratch_, &written)) {
    return false;
  }
  for (std::size_t c = 0; c < written.Components(); ++c) {
    *no_key = *no_key || written.ComponentLength(c) > kLongestComponent;
  }
  return true;
}

RegistryResult HiveScan::ReadSections(LineReader* file) {
  any_section_line_ = true;
  // Whether the line is data that the line before goes on over.
  bool continuation = false;
  for (LineReader::Got got = LineReader::Got::kLine;; got = file->Next()) {
    const char* at = nullptr;
    if (got == LineReader::Got::kLine) {
      got = FirstNonBlank(file, &at);
    }
    if (got == LineReader::Got::kEnd) {
      return EndSection(file);
    }
    if (got != LineReader::Got::kLine) {
      return FailureOf(got);
    }
    char first = at < file->Bytes() + file->Size() ? *at : '\0';
    RegistryResult read = RegistryResult::kFound;
    bool stop = false;
    if (continuation) {
      read = section_.capturing ? CaptureLine(file) : read;
    } else if (first == '[') {
      read = ReadSectionLine(file, at);
    } else {
      section_.capturing = false;
      read = first == '#' ? ReadMarkLine(file, at, &stop)
             : first == '"' && section_.open && MayNameLink(at, file->Bytes() + file->Size())
                 ? ReadValueLine(file)
                 : read;
    }
    // Only a value line, or a line one goes on over, can go on.
    continuation = section_.open && (continuation || first == '"' || first == '@') &&
                   LineGoesOn(file, continuation);
    if (read != RegistryResult::kFound || stop) {
      return read == RegistryResult::kFound ? EndSection(file) : read;
    }
  }
}

RegistryResult HiveScan::CaptureLine(LineReader* file) {
  LineReader::Got got = file->KeepWhole();
  if (got != LineReader::Got::kLine) {
    return FailureOf(got);
  }
  return value_.Push('\n') && value_.Append(file->Bytes(), file->Size())
             ? RegistryResult::kFound
             : RegistryResult::kNoMemory;
}

RegistryResult HiveScan::ReadMarkLine(LineReader* file, const char* at, bool* stop) {
  // Any line that starts with the link mark is one; a mark ends no body.
  const char* end = file->Bytes() + file->Size();
  if (section_.open && StartsWith(at, end, kLinkMark, kLinkMarkLength)) {
    return MarkLink();
  }
  // While no key is open, an architecture line can end the load (the line
  // was not read further then); a section whose key Wine cannot create
  // leaves none open.
  bool no_key = !section_.open;
  if (section_.open && StartsWith(at, end, kArchMark, kArchMarkLength) && !OpensNoKey(&no_key)) {
    return RegistryResult::kNoMemory;
  }
  *stop = no_key && !TakeArch(file, at);
  return RegistryResult::kFound;
}

RegistryResult HiveScan::ReadValueLine(LineReader* file) {
  bool named = false;
  const char* data = nullptr;
  LineReader::Got got = MatchValueLine(file, u"SymbolicLinkValue", &named, &data);
  if (got == LineReader::Got::kLine && named) {
    value_data_ = static_cast<std::size_t>(data - file->Bytes());
    got = file->KeepWhole();
    if (got == LineReader::Got::kLine) {
      value_.Clear();
      if (!value_.Append(file->Bytes(), file->Size())) {
        return RegistryResult::kNoMemory;
      }
      section_.capturing = true;
      section_.captured = true;
    }
  }
  return got == LineReader::Got::kLine ? RegistryResult::kFound : FailureOf(got);
}

RegistryResult HiveScan::ReadSectionLine(LineReader* file, const char* bracket) {
  RegistryResult read = EndSection(file);
  if (read != RegistryResult::kFound) {
    return read;
  }
  Name name;
  read = ReadName(file, bracket, &name);
  if (read != RegistryResult::kFound || name.closing == nullptr) {
    // A malformed line ends the body before it; its own belongs to no key.
    return read;
  }
  section_.open = true;
  read = TakeName(name);
  if (read == RegistryResult::kFound && section_.recorded) {
    if (!marks_.Push(SectionMark{file->Offset(), 0}) || !mark_keys_.Push(section_.key)) {
      return RegistryResult::kNoMemory;
    }
    file->StartDigest();
  }
  return read;
}

RegistryResult HiveScan::ReadName(LineReader* file, const char* bracket, Name* name) {
  std::size_t blanks = static_cast<std::size_t>(bracket - file->Bytes());
  for (;;) {
    if (!FollowName(bracket + 1, file->Bytes() + file->Size(), name)) {
      return RegistryResult::kNoMemory;
    }
    if (name->closing != nullptr || file->Whole()) {
      break;
    }
    // The name goes on past the bytes known: the line is read whole.
    LineReader::Got got = file->KeepWhole();
    if (got != LineReader::Got::kLine) {
      return FailureOf(got);
    }
    bracket = file->Bytes() + blanks;
  }
  name_bytes_.Clear();
  noted_bytes_ = name->closing != nullptr ? name->noted_bytes : 0;
  dead_bytes_ = name->closing != nullptr && name->below == kNoLink ? name->dead_bytes : 0;
  return name->closing == nullptr ||
                 name_bytes_.Append(bracket + 1,
                                    static_cast<std::size_t>(name->closing - 1 - (bracket + 1)))
             ? RegistryResult::kFound
             : RegistryResult::kNoMemory;
}

bool HiveScan::BeginCursors() {
  if (!cursors_.Resize(wanted_.Size())) {
    return false;
  }
  for (std::size_t c = 0; c < cursors_.Size(); ++c) {
    Begin(&cursors_[c], wanted_[c].path);
  }
  alive_wanted_ = wanted_.Size();
  links_low_ = 0;
  links_high_ = met_.Size();
  links_matched_ = 0;
  named_link_ = kNoLink;
  alive_links_ = met_.Size();
  prefixes_.Clear();
  return true;
}

void HiveScan::NarrowLinks(char16_t unit) {
  // met_ is in the order of the paths' units: those that share the name's
  // units so far lie together, ordered by their next unit (a path that ends
  // there first), so each unit halves its way to those that go on with it.
  auto next = [&](std::uint32_t link) {
    const Span& path = links_[link].path;
    return links_matched_ < path.length ? int{units_[path.start + links_matched_]} : -1;
  };
  const std::uint32_t* first = met_.Data() + links_low_;
  const std::uint32_t* last = met_.Data() + links_high_;
  if (next(first[0]) == unit && next(last[-1]) == unit) {
    ++links_matched_;  // every path of the range goes on with the unit
    return;
  }
  const std::uint32_t* low = std::lower_bound(
      first, last, int{unit}, [&](std::uint32_t link, int value) { return next(link) < value; });
  const std::uint32_t* high = std::upper_bound(
      low, last, int{unit}, [&](int value, std::uint32_t link) { return value < next(link); });
  links_low_ = static_cast<std::size_t>(low - met_.Data());
  links_high_ = static_cast<std::size_t>(high - met_.Data());
  ++links_matched_;
  alive_links_ = links_low_ < links_high_ || named_link_ != kNoLink ? 1 : 0;
}

bool HiveScan::InsertMet(std::uint32_t link) {
  const Span& path = links_[link].path;
  std::size_t at = met_.Size();
  while (at > 0) {
    const Span& before = links_[met_[at - 1]].path;
    std::size_t common = before.length < path.length ? before.length : path.length;
    int order = std::char_traits<char16_t>::compare(units_.Data() + before.start,
                                                    units_.Data() + path.start, common);
    if (order < 0 || (order == 0 && before.length <= path.length)) {
      break;
    }
    --at;
  }
  if (!met_.Push(0)) {
    return false;
  }
  dead_bytes_ = 0;  // names take other ways now
  std::memmove(met_.Data() + at + 1, met_.Data() + at, (met_.Size() - 1 - at) * sizeof(met_[0]));
  met_[at] = link;
  return true;
}

bool HiveScan::LikeNameBefore(const char* at, const char* end, Name* name) {
  // A name that begins with the bytes of the one before it up to the end of
  // its noted components was noted with it; if it shares them up to where
  // no path could take the one before either, none can take it.
  std::size_t size = static_cast<std::size_t>(end - at);
  if (noted_bytes_ == 0 || size <= noted_bytes_ ||
      std::memcmp(at, name_bytes_.Data(), noted_bytes_) != 0) {
    return false;
  }
  name->noted_bytes = noted_bytes_;
  if (dead_bytes_ == 0 || size <= dead_bytes_ ||
      (dead_bytes_ > noted_bytes_ && std::memcmp(at, name_bytes_.Data(), dead_bytes_) != 0)) {
    return true;
  }
  name->dead_bytes = dead_bytes_;
  name->closing =
      FindClosing(at + (dead_bytes_ > noted_bytes_ ? dead_bytes_ : noted_bytes_), end, ']');
  alive_wanted_ = 0;
  prefixes_.Clear();
  return true;
}

bool HiveScan::FollowName(const char* at, const char* end, Name* name) {
  *name = Name{};
  bool noting = !LikeNameBefore(at, end, name);
  if (name->dead_bytes != 0) {
    return true;
  }
  if (!BeginCursors()) {
    return false;
  }
  PathHasher hasher(seed_);
  std::uint64_t noted = kNotedBasis;
  std::size_t depth = 0;
  bool in_component = false;
  EscapedText text(at, end, ']');
  char16_t unit = 0;
  // Past the noted depth, a name no path takes is only searched for its end.
  while (alive_wanted_ + alive_links_ != 0 || (noting && depth < kNotedDepth)) {
    if (alive_wanted_ + alive_links_ == 0 && text.AtUnit()) {
      text = EscapedText(NotePlain(text.Position(), end, &noted, &depth, &in_component), end, ']');
      if (depth >= kNotedDepth) {
        name->noted_bytes = static_cast<std::size_t>(text.Position() - at);
        break;
      }
    }
    if (!text.Next(&unit)) {
      name->closing = text.Closed() ? text.Position() : nullptr;
      if (name->closing != nullptr && in_component &&
          !EndNameComponent(&hasher, &noted, ++depth, noting)) {
        return false;
      }
      CloseName(hasher, depth, name);
      return true;
    }
    if (unit == u'\\') {
      if (in_component && !EndNameComponent(&hasher, &noted, ++depth, noting)) {
        return false;
      }
      if (noting && in_component && depth == kNotedDepth) {
        name->noted_bytes = static_cast<std::size_t>(text.Position() - at);
      }
      in_component = false;
      continue;
    }
    if (!in_component) {
      TakeMetLink(name, depth);
    }
    in_component = true;
    FollowUnit(FoldUnit(unit), &hasher, noting && depth < kNotedDepth ? &noted : nullptr);
    if (alive_wanted_ + alive_links_ == 0 && name->dead_bytes == 0) {
      name->dead_bytes = static_cast<std::size_t>(text.Position() - at);
    }
  }
  name->closing = FindClosing(text.Position(), end, ']');
  return true;
}

void HiveScan::CloseName(const PathHasher& hasher, std::size_t depth, Name* name) {
  TakeMetLink(name, depth);
  name->reached = alive_wanted_ != 0;
  name->key = hasher.Value();
}

const char* HiveScan::NotePlain(const char* at, const char* end, std::uint64_t* noted,
                                std::size_t* depth, bool* in_component) {
  // Printable ASCII and the separator, nearly every byte of a name, stand
  // for themselves; the decoder takes any other byte.
  std::uint64_t hash = *noted;
  bool in = *in_component;
  for (; at < end && *depth < kNotedDepth; ++at) {
    char c = *at;
    if (c == '\\' && end - at >= 2 && at[1] == '\\') {
      ++at;
      if (in) {
        NoteComponent(&hash, ++*depth, true);
        in = false;
      }
    } else if (c >= 0x20 && c < 0x7F && c != '\\' && c != ']') {
      hash = NoteUnit(hash, AsciiUpper(static_cast<char16_t>(c)));
      in = true;
    } else {
      break;
    }
  }
  *noted = hash;
  *in_component = in;
  return at;
}

void HiveScan::FollowUnit(char16_t folded, PathHasher* hasher, std::uint64_t* noted) {
  if (noted != nullptr) {
    *noted = NoteUnit(*noted, folded);
  }
  if (alive_wanted_ != 0) {
    hasher->Unit(folded);
  }
  StepCursors(folded);
}

void HiveScan::StepCursors(char16_t folded) {
  for (std::size_t c = 0; c < cursors_.Size() && alive_wanted_ != 0; ++c) {
    if (cursors_[c].alive) {
      Step(&cursors_[c], folded);
      alive_wanted_ -= cursors_[c].alive ? 0 : 1;
    }
  }
  if (links_low_ < links_high_) {
    NarrowLinks(folded);
  }
}

void HiveScan::NoteComponent(std::uint64_t* noted, std::size_t depth, bool noting) {
  if (noting && depth <= kNotedDepth) {
    // Neighbouring names mostly begin alike: each prefix is noted once.
    *noted = NoteUnit(*noted, 0x10000);
    std::uint64_t prefix = Mix64(*noted);
    if (prefix != last_noted_[depth - 1]) {
      last_noted_[depth - 1] = prefix;
      NotePassed(prefix);
    }
  }
}

bool HiveScan::EndNameComponent(PathHasher* hasher, std::uint64_t* noted, std::size_t depth,
                                bool noting) {
  NoteComponent(noted, depth, noting);
  if (alive_wanted_ != 0) {
    hasher->EndComponent();
  }
  for (std::size_t c = 0; c < cursors_.Size() && alive_wanted_ != 0; ++c) {
    if (cursors_[c].alive && !EndComponent(&cursors_[c])) {
      --alive_wanted_;
    }
  }
  named_link_ = links_low_ < links_high_ && links_[met_[links_low_]].path.length == links_matched_
                    ? met_[links_low_]
                    : kNoLink;
  if (links_low_ < links_high_) {
    NarrowLinks(u'\\');
  }
  alive_links_ = links_low_ < links_high_ || named_link_ != kNoLink ? 1 : 0;
  return alive_wanted_ == 0 || prefixes_.Push(hasher->Value());
}

void HiveScan::TakeMetLink(Name* name, std::size_t depth) {
  // A name that has taken every component of a link key met so far, with
  // more of its own after them or none, is created through the link.
  if (named_link_ == kNoLink) {
    return;
  }
  name->below = named_link_;
  name->below_depth = depth;
  named_link_ = kNoLink;
  links_low_ = links_high_;
  alive_links_ = 0;
  alive_wanted_ = 0;
  prefixes_.Truncate(depth);
}

RegistryResult HiveScan::TakeName(const Name& name) {
  // The keys above it that lie on a wanted path exist.
  for (std::size_t p = 0; p < prefixes_.Size(); ++p) {
    if (!Add(prefixes_[p], nullptr)) {
      return RegistryResult::kNoMemory;
    }
  }
  if (name.below != kNoLink) {
    return PlaceBelowLink(name);
  }
  if (name.reached) {
    section_.known = true;
    section_.key = name.key;
    section_.recorded = true;
    if (prefixes_.Size() == 0 && !Add(name.key, nullptr)) {
      return RegistryResult::kNoMemory;
    }
  }
  return RegistryResult::kFound;
}

RegistryResult HiveScan::PlaceBelowLink(const Name& name) {
  // Wine's loader creates the key through the link as it stands when it
  // reads the section line: where it leads, if it leads into this hive, or
  // nowhere, and then the section holds no key.
  const Link& link = links_[name.below];
  if (!link.has_target || link.target_hive != hive_) {
    section_.dropped = true;
    return RegistryResult::kFound;
  }
  KeyPath written;
  if (!DecodePath(name_bytes_.Data(), name_bytes_.Size(), &scratch_, &written)) {
    return RegistryResult::kNoMemory;
  }
  std::size_t split = name.below_depth < written.Components()
                          ? written.ComponentStart(name.below_depth)
                          : written.Length();
  placed_.Clear();
  if (!placed_.Append(units_.Data() + link.target.start, link.target.length) ||
      (link.target.length != 0 && split < written.Length() && !placed_.Push(u'\\')) ||
      !placed_.Append(written.Units() + split, written.Length() - split)) {
    return RegistryResult::kNoMemory;
  }
  // The key and every key above it now exist where the link leads.
  PathHasher hasher(seed_);
  std::uint64_t noted = kNotedBasis;
  std::size_t depth = 0;
  bool added = true;
  ForEachComponent(placed_.Data(), placed_.Size(),
                   [&](const char16_t* component, std::size_t size, std::size_t) {
                     for (std::size_t i = 0; i < size; ++i) {
                       hasher.Unit(component[i]);
                       noted = NoteUnit(noted, component[i]);
                     }
                     hasher.EndComponent();
                     noted = NoteUnit(noted, 0x10000);
                     if (++depth <= kNotedDepth) {
                       NotePassed(Mix64(noted));
                     }
                     added = added && Add(hasher.Value(), nullptr);
                   });
  if (!added) {
    return RegistryResult::kNoMemory;
  }
  section_.placed = true;
  section_.known = true;
  section_.key = hasher.Value();
  for (std::size_t w = 0; w < wanted_.Size() && !section_.recorded; ++w) {
    std::size_t taken = 0;
    section_.recorded = Follows(wanted_[w].path, placed_.Data(), placed_.Size(), &taken);
  }
  return RegistryResult::kFound;
}

RegistryResult HiveScan::SectionLink(std::uint32_t* link) {
  const char16_t* units = placed_.Data();
  std::size_t length = placed_.Size();
  KeyPath written;
  if (!section_.placed) {
    if (!DecodePath(name_bytes_.Data(), name_bytes_.Size(), &scratch_, &written)) {
      return RegistryResult::kNoMemory;
    }
    units = written.Units();
    length = written.Length();
    section_.key = HashOf(units, length);
    section_.known = true;
  }
  std::size_t slot = 0;
  if (!Add(section_.key, &slot)) {
    return RegistryResult::kNoMemory;
  }
  if (table_[slot].link == kNoLink) {
    Link entry{{0, 0}, section_.key, false, false, Hive::kMachine, {0, 0}};
    if (!StoreUnits(units, length, &entry.path) || !links_.Push(entry)) {
      return RegistryResult::kNoMemory;
    }
    table_[slot].link = static_cast<std::uint32_t>(links_.Size() - 1);
  }
  *link = table_[slot].link;
  return RegistryResult::kFound;
}

RegistryResult HiveScan::MarkLink() {
  if (section_.dropped) {
    return RegistryResult::kFound;
  }
  std::uint32_t link = 0;
  RegistryResult read = SectionLink(&link);
  if (read != RegistryResult::kFound) {
    return read;
  }
  std::size_t slot = SlotOf(section_.key);
  bool was_marked = table_[slot].marked;
  table_[slot].marked = true;
  // A key marked where it lies as written takes the sections written below
  // it; one placed there by a link does not.
  if (!section_.placed && !links_[link].met) {
    links_[link].met = true;
    if (!InsertMet(link)) {
      return RegistryResult::kNoMemory;
    }
  }
  return was_marked || FollowLink(link) ? RegistryResult::kFound : RegistryResult::kNoMemory;
}

RegistryResult HiveScan::EndSection(LineReader* file) {
  if (section_.recorded) {
    marks_[marks_.Size() - 1].digest = file->Digest();
    file->EndDigest();
  }
  bool captured = section_.open && section_.captured && !section_.dropped;
  if (!captured) {
    section_ = Section{};
    return RegistryResult::kFound;
  }
  std::uint32_t link = 0;
  RegistryResult read = SectionLink(&link);
  section_ = Section{};
  return read == RegistryResult::kFound ? TakeTarget(link) : read;
}

RegistryResult HiveScan::TakeTarget(std::uint32_t link) {
  // The value read as a link's target: a full path into one of the hives
  // (\Registry\Machine\...), of type REG_LINK.
  links_[link].has_target = false;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  const char* data = value_.Data() + value_data_;
  const char* end = value_.Data() + value_.Size();
  ReadValueData(data, end, &type, nullptr, &size);  // its type and size
  GrowableBuffer<std::uint8_t> bytes;
  if (type != kTypeLink) {
    return RegistryResult::kFound;
  }
  if (!bytes.Resize(size)) {
    return RegistryResult::kNoMemory;
  }
  ReadValueData(data, end, &type, bytes.Data(), &size);
  scratch_.Clear();
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if (!scratch_.Push(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)))) {
      return RegistryResult::kNoMemory;
    }
  }
  const char16_t* units = scratch_.Data();
  std::size_t count = scratch_.Size();
  for (int h = 0; h < kHives; ++h) {
    std::size_t length = std::char_traits<char16_t>::length(kHiveRoots[h]);
    std::size_t same = 0;
    while (same < length && same < count && FoldUnit(units[same]) == kHiveRoots[h][same]) {
      ++same;
    }
    if (same == length && (count == length || units[length] == u'\\')) {
      KeyPath target;
      if (!target.Assign(units + length, count - length) ||
          !StoreUnits(target.Units(), target.Length(), &links_[link].target)) {
        return RegistryResult::kNoMemory;
      }
      links_[link].has_target = true;
      links_[link].target_hive = static_cast<Hive>(h);
      const Key* key = Find(links_[link].hash);
      return key == nullptr || !key->marked || FollowLink(link) ? RegistryResult::kFound
                                                                : RegistryResult::kNoMemory;
    }
  }
  return RegistryResult::kFound;
}

}  // namespace installstats::wine_prefix
