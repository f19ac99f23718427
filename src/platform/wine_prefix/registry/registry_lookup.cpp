#include "platform/wine_prefix/registry/registry_lookup.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_escapes.h"
#include "platform/wine_prefix/registry/registry_records.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kSoftware[] = u"SOFTWARE";
constexpr char16_t kClasses[] = u"CLASSES";
// Where each hive's keys lie in the paths that links name, folded.
constexpr const char16_t* kHiveRoots[kHives] = {u"\\REGISTRY\\MACHINE",
                                                u"\\REGISTRY\\USER\\.DEFAULT",
                                                u"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000"};
constexpr std::size_t kLongestName = 256;
constexpr std::uint32_t kTypeLink = 6;
constexpr std::uint32_t kLargestLink = 2048;

// The hash of a folded path, with the components of suffix (folded) after it.
PathHash HashOf(const KeyRecords& records, const KeyPath& path, const char16_t* suffix = u"") {
  PathHasher hasher(records.Seed());
  hasher.AddPath(path.Units(), path.Length());
  hasher.AddPath(suffix, std::char_traits<char16_t>::length(suffix));
  return hasher.Value();
}

// The sections of the key whose lines lie before offset before, in file
// order.
bool SectionsOf(const KeyRecords& records, const PathHash& key, std::uint64_t before,
                GrowableBuffer<SectionMark>* sections) {
  sections->Clear();
  for (std::size_t i = 0; i < records.Sections().Size(); ++i) {
    const KeyRecords::Section& section = records.Sections()[i];
    if (section.line >= before) {
      break;
    }
    if (!section.dropped && section.key == key &&
        !sections->Push(SectionMark{section.line, section.digest})) {
      return false;
    }
  }
  return true;
}

// Reads where a link leads from its sections: the last SymbolicLinkValue,
// of type REG_LINK, a full path into one of the hives
// (\Registry\Machine\...), into *hive and *target. kAbsent when it has none,
// leads elsewhere or cannot be read; *changed when the sections no longer
// hold what the pass read.
KeySearch ReadLinkTarget(LineReader* file, const GrowableBuffer<SectionMark>& sections, Hive* hive,
                         KeyPath* target, bool* changed) {
  GrowableBuffer<char> text;
  std::size_t value_data = 0;
  switch (ReadValueLines(file, sections, u"SymbolicLinkValue", &text, &value_data)) {
    case ValueLines::kFound:
      break;
    case ValueLines::kNoMemory:
      return KeySearch::kNoMemory;
    case ValueLines::kChanged:
      *changed = true;
      return KeySearch::kAbsent;
    case ValueLines::kAbsent:
    case ValueLines::kFailed:
      return KeySearch::kAbsent;
  }
  std::uint8_t data[kLargestLink];
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(data);
  if (ReadValueData(text.Data() + value_data, text.Data() + text.Size(), &type, data, &size) !=
          platform::kSuccess ||
      type != kTypeLink) {
    return KeySearch::kAbsent;
  }
  char16_t units[kLargestLink / 2];
  std::size_t count = size / 2;
  for (std::size_t i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  for (int h = 0; h < kHives; ++h) {
    std::size_t length = std::char_traits<char16_t>::length(kHiveRoots[h]);
    std::size_t same = 0;
    while (same < length && same < count && FoldUnit(units[same]) == kHiveRoots[h][same]) {
      ++same;
    }
    if (same == length && (count == length || units[length] == u'\\')) {
      *hive = static_cast<Hive>(h);
      return target->Assign(units + length, count - length) ? KeySearch::kFound
                                                            : KeySearch::kNoMemory;
    }
  }
  return KeySearch::kAbsent;
}

KeySearch PlaceBelowLinks(LineReader* file, Hive in, KeyRecords* records, bool* changed);

// Walks a requested path to the key it names, component by component. In a
// 64-bit prefix a key that has a Wow6432Node subkey stands, for a 32-bit
// process, for that subkey (a step named Wow6432Node itself stays there);
// below Software\Classes\Wow6432Node, a subkey it lacks is taken from
// Software\Classes instead. Links are followed everywhere, into the users'
// hives too, whose files are read when a link first leads there.
class KeyWalk {
 public:
  KeyWalk(LineReader* file, const KeyRecords& records, bool wow64_view, UserHives* users)
      : machine_file_(file), machine_(records), wow64_view_(wow64_view), users_(users) {}

  Hive Where() const { return hive_; }
  const KeyRecords& Records() const {
    return hive_ == Hive::kMachine ? machine_ : users_records_[static_cast<int>(hive_) - 1];
  }

  KeySearch Walk(const KeyPath& requested, KeyPath* key) {
    for (std::size_t step = 0; step < requested.Components(); ++step) {
      KeySearch taken = Step(requested, step, key);
      if (taken != KeySearch::kFound) {
        return taken;
      }
    }
    if (HasWow64Node(*key)) {
      return Descend(key, kWow6432NodeFolded,
                     std::char_traits<char16_t>::length(kWow6432NodeFolded));
    }
    return KeySearch::kFound;
  }

  // Whether a link's target was read from sections that no longer hold
  // what the pass read.
  bool Changed() const { return changed_; }

 private:
  PathHash HashOf(const KeyPath& path, const char16_t* suffix = u"") const {
    return wine_prefix::HashOf(Records(), path, suffix);
  }
  LineReader* File() const {
    return hive_ == Hive::kMachine ? machine_file_ : users_files_[static_cast<int>(hive_) - 1];
  }
  bool Redirected() const { return wow64_view_ && hive_ == Hive::kMachine; }

  bool Exists(const KeyPath& path) const {
    bool link = false;
    return path.Components() == 0 || Records().Find(HashOf(path), &link);
  }

  bool HasWow64Node(const KeyPath& path) const {
    bool link = false;
    return Redirected() && Records().Find(HashOf(path, kWow6432NodeFolded), &link);
  }

  // Moves the walk into hive, reading its file the first time: kAbsent
  // when it cannot be read.
  KeySearch Enter(Hive hive) {
    int user = static_cast<int>(hive) - 1;
    if (hive != Hive::kMachine && users_files_[user] == nullptr) {
      LineReader* file = users_ != nullptr ? users_->Open(hive) : nullptr;
      if (file == nullptr) {
        return KeySearch::kAbsent;
      }
      KeyRecords::Read read = users_records_[user].ReadFile(file);
      if (read == KeyRecords::Read::kNoMemory) {
        return KeySearch::kNoMemory;
      }
      if (users_records_[user].AnyBelowLink()) {
        KeySearch placed = PlaceBelowLinks(file, hive, &users_records_[user], &changed_);
        if (placed != KeySearch::kFound) {
          return placed;
        }
      }
      users_files_[user] = file;
    }
    hive_ = hive;
    return KeySearch::kFound;
  }

  // Whether path is a link: marked so, and no key above it on its own path
  // is (a target is read as the path it names).
  bool IsLink(const KeyPath& path) const {
    PathHasher hasher(Records().Seed());
    bool link = false;
    if (Records().Find(hasher.Value(), &link) && link) {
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
      if (Records().Find(hasher.Value(), &link) && link) {
        return i + 1 == path.Length();
      }
    }
    return false;
  }

  // Moves *key to where the link it names leads.
  KeySearch ReadTarget(KeyPath* key) {
    GrowableBuffer<SectionMark> sections;
    if (!SectionsOf(Records(), HashOf(*key), UINT64_MAX, &sections)) {
      return KeySearch::kNoMemory;
    }
    Hive hive = hive_;
    KeySearch read = ReadLinkTarget(File(), sections, &hive, key, &changed_);
    return read == KeySearch::kFound ? Enter(hive) : read;
  }

  // Moves *key to its subkey name (folded units) if that exists, following
  // links; kAbsent if it does not.
  KeySearch Descend(KeyPath* key, const char16_t* name, std::size_t length) {
    if (!key->Append(name, length)) {
      return KeySearch::kNoMemory;
    }
    return Settle(key);
  }

  // Whether *key exists, following it while it is a link.
  KeySearch Settle(KeyPath* key) {
    for (std::size_t links = 0;; ++links) {
      if (!Exists(*key)) {
        return KeySearch::kAbsent;
      }
      if (!IsLink(*key)) {
        return KeySearch::kFound;
      }
      if (links == kLinksFollowed) {
        return KeySearch::kUnfollowable;
      }
      KeySearch read = ReadTarget(key);
      if (read != KeySearch::kFound) {
        return read;
      }
    }
  }

  KeySearch Step(const KeyPath& requested, std::size_t step, KeyPath* key) {
    std::size_t length = requested.ComponentLength(step);
    if (length > kLongestName) {
      return KeySearch::kUnfollowable;
    }
    const char16_t* name = requested.Units() + requested.ComponentStart(step);
    if (HasWow64Node(*key)) {
      KeySearch moved =
          Descend(key, kWow6432NodeFolded, std::char_traits<char16_t>::length(kWow6432NodeFolded));
      if (moved != KeySearch::kFound || requested.ComponentIs(step, kWow6432NodeFolded)) {
        return moved;
      }
    }
    bool below_classes = Redirected() && IsClassesNode(*key);
    KeySearch settled = Descend(key, name, length);
    if (settled != KeySearch::kAbsent || !below_classes) {
      return settled;
    }
    // Software\Classes\Wow6432Node\name is missing: Software\Classes\name.
    if (!key->Assign(u"SOFTWARE\\CLASSES", 16)) {
      return KeySearch::kNoMemory;
    }
    return Descend(key, name, length);
  }

  static bool IsClassesNode(const KeyPath& key) {
    return key.Components() == 3 && key.ComponentIs(0, kSoftware) && key.ComponentIs(1, kClasses) &&
           key.ComponentIs(2, kWow6432NodeFolded);
  }

  LineReader* machine_file_;
  const KeyRecords& machine_;
  bool wow64_view_;
  UserHives* users_;
  Hive hive_ = Hive::kMachine;
  LineReader* users_files_[kHives - 1] = {};
  KeyRecords users_records_[kHives - 1];
  bool changed_ = false;
};

// The key that the well-formed section line at line names, as written.
KeySearch ReadSectionPath(LineReader* file, std::uint64_t line, KeyPath* path) {
  if (!file->Seek(line)) {
    return KeySearch::kAbsent;
  }
  LineReader::Got got = file->Next();
  if (got == LineReader::Got::kLine) {
    got = file->KeepWhole();
  }
  if (got != LineReader::Got::kLine) {
    return got == LineReader::Got::kNoMemory ? KeySearch::kNoMemory : KeySearch::kAbsent;
  }
  const char* end = file->Bytes() + file->Size();
  const char* bracket = static_cast<const char*>(std::memchr(file->Bytes(), '[', file->Size()));
  if (bracket == nullptr) {
    return KeySearch::kAbsent;
  }
  GrowableBuffer<char16_t> units;
  EscapedText name(bracket + 1, end, ']');
  char16_t unit = 0;
  while (name.Next(&unit)) {
    if (!units.Push(unit)) {
      return KeySearch::kNoMemory;
    }
  }
  return path->Assign(units.Data(), units.Size()) ? KeySearch::kFound : KeySearch::kNoMemory;
}

// Wine's loader creates the key of a section through the links on its way,
// as they stand when it reads the section line: a section written below a
// link holds a key of the link's target, created there if need be, and one
// whose link leads nowhere yet belongs to no key. Each such section (the
// pass tells them, and how many of their components name the link) is
// moved to the key it holds, in file order, before any lookup.
KeySearch PlaceBelowLinks(LineReader* file, Hive in, KeyRecords* records, bool* changed) {
  GrowableBuffer<KeyRecords::Section>& all = records->MutableSections();
  KeyPath path;
  KeyPath link;
  GrowableBuffer<SectionMark> sections;
  for (std::size_t i = 0; i < all.Size(); ++i) {
    if (all[i].link_depth == 0) {
      continue;
    }
    KeySearch read = ReadSectionPath(file, all[i].line, &path);
    if (read == KeySearch::kFound) {
      std::size_t split =
          path.ComponentStart(all[i].link_depth - 1) + path.ComponentLength(all[i].link_depth - 1);
      if (!link.Assign(path.Units(), split) ||
          !SectionsOf(*records, HashOf(*records, link), all[i].line, &sections)) {
        return KeySearch::kNoMemory;
      }
      Hive hive = in;
      read = ReadLinkTarget(file, sections, &hive, &link, changed);
      // A key created through a link into another hive is not followed there.
      read = read == KeySearch::kFound && hive != in ? KeySearch::kAbsent : read;
    }
    if (*changed || read == KeySearch::kNoMemory) {
      return read;
    }
    all[i].dropped = read != KeySearch::kFound;
    if (all[i].dropped) {
      continue;
    }
    // The key and every key above it now exist where the link leads.
    std::size_t split =
        path.ComponentStart(all[i].link_depth - 1) + path.ComponentLength(all[i].link_depth - 1);
    if (!link.Append(path.Units() + split, path.Length() - split)) {
      return KeySearch::kNoMemory;
    }
    PathHasher hasher(records->Seed());
    for (std::size_t c = 0; c < link.Components(); ++c) {
      const char16_t* component = link.Units() + link.ComponentStart(c);
      for (std::size_t u = 0; u < link.ComponentLength(c); ++u) {
        hasher.Unit(component[u]);
      }
      hasher.EndComponent();
      if (!records->Add(hasher.Value())) {
        return KeySearch::kNoMemory;
      }
    }
    all[i].key = hasher.Value();
    if (all[i].marked) {
      records->MarkLink(all[i].key);
    }
  }
  return KeySearch::kFound;
}

KeySearch FindOnce(LineReader* file, const KeyPath& requested, bool wow64_redirect, FoundKey* found,
                   UserHives* users, bool* changed, std::uint64_t* read_count,
                   std::uint64_t* read_digest) {
  KeyRecords records;
  KeyRecords::Read read = records.ReadFile(file);
  *read_count = records.ReadCount();
  *read_digest = records.ReadDigest();
  switch (read) {
    case KeyRecords::Read::kDone:
      break;
    case KeyRecords::Read::kNoMemory:
      return KeySearch::kNoMemory;
    case KeyRecords::Read::kNotRegistry:
    case KeyRecords::Read::kFailed:
      return KeySearch::kAbsent;
  }
  if (!records.HasSections()) {
    return requested.Components() == 0 ? KeySearch::kFound : KeySearch::kAbsent;
  }
  if (records.AnyBelowLink()) {
    KeySearch placed = PlaceBelowLinks(file, Hive::kMachine, &records, changed);
    if (placed != KeySearch::kFound || *changed) {
      return placed;
    }
  }
  KeyWalk walk(file, records, wow64_redirect && records.Wow64(), users);
  KeySearch walked = walk.Walk(requested, &found->path);
  *changed = walk.Changed();
  if (walked != KeySearch::kFound || *changed) {
    return walked;
  }
  found->hive = walk.Where();
  return SectionsOf(walk.Records(), HashOf(walk.Records(), found->path), UINT64_MAX,
                    &found->sections)
             ? KeySearch::kFound
             : KeySearch::kNoMemory;
}

// Whether the pass over the file read a state that the file held (*changed
// when it may not have). A file that had not changed for a while did, if it
// did not change during the pass. Else the pass digested what it read, and
// three more reads must give the same bytes: a read that meets a write in
// place can take some bytes of each state, and two reads in a row can meet
// two such writes alike (5 calls in 169,000 did so under a writer that never
// stops).
bool HeldStill(LineReader* file, const SourceState& before, std::uint64_t read_count,
               std::uint64_t read_digest, bool* changed) {
  SourceState after = file->Source()->State();
  if (before.settled) {
    // A change during the pass: the next one digests what it reads.
    *changed = !after.SameAs(before);
    return true;
  }
  for (int read = 0; read < 3 && !*changed; ++read) {
    bool same = false;
    if (!file->Reread(read_count, read_digest, &same)) {
      return false;
    }
    *changed = !same;
  }
  return true;
}

}  // namespace

KeySearch FindMachineKey(LineReader* file, const char16_t* sub_key, bool wow64_redirect,
                         FoundKey* found, UserHives* users) {
  if (sub_key[0] == u'\\') {
    return KeySearch::kBadPath;
  }
  KeyPath requested;
  if (!requested.Assign(sub_key, std::char_traits<char16_t>::length(sub_key))) {
    return KeySearch::kNoMemory;
  }
  // A file rewritten while it is read is read again, up to a point: one that
  // never holds still holds no key.
  for (int attempt = 0; attempt < kReadsOfAChangingFile; ++attempt) {
    bool changed = false;
    found->sections.Clear();
    if (!found->path.Assign(u"", 0)) {
      return KeySearch::kNoMemory;
    }
    SourceState before = file->Source()->State();
    file->DigestReads(!before.settled);
    std::uint64_t read_count = 0;
    std::uint64_t read_digest = 0;
    found->hive = Hive::kMachine;
    KeySearch search = FindOnce(file, requested, wow64_redirect, found, users, &changed,
                                &read_count, &read_digest);
    if (!changed && !HeldStill(file, before, read_count, read_digest, &changed)) {
      return KeySearch::kNoMemory;
    }
    if (!changed) {
      return search;
    }
  }
  return KeySearch::kAbsent;
}

}  // namespace installstats::wine_prefix
