#include "platform/wine_prefix/registry/registry_lookup.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/wine_prefix/common/name_case.h"
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_records.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace installstats::wine_prefix {
namespace {

constexpr char16_t kSoftware[] = u"SOFTWARE";
constexpr char16_t kClasses[] = u"CLASSES";
constexpr char16_t kMachineRoot[] = u"\\REGISTRY\\MACHINE";
constexpr std::size_t kLongestName = 256;
constexpr std::uint32_t kTypeLink = 6;
constexpr std::uint32_t kLargestLink = 2048;

// Walks a requested path to the key it names, component by component. In a
// 64-bit prefix a key that has a Wow6432Node subkey stands, for a 32-bit
// process, for that subkey (a step named Wow6432Node itself stays there);
// below Software\Classes\Wow6432Node, a subkey it lacks is taken from
// Software\Classes instead. Links are followed everywhere.
class KeyWalk {
 public:
  KeyWalk(LineReader* file, const KeyRecords& records, bool wow64_view)
      : file_(file), records_(records), wow64_view_(wow64_view) {}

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

 private:
  PathHash HashOf(const KeyPath& path) const {
    PathHasher hasher(records_.Seed());
    hasher.AddPath(path.Units(), path.Length());
    return hasher.Value();
  }

  const KeyRecords::Key* Record(const KeyPath& path) const { return records_.Find(HashOf(path)); }

  bool Exists(const KeyPath& path) const {
    return path.Components() == 0 || Record(path) != nullptr;
  }

  bool HasWow64Node(const KeyPath& path) const {
    if (!wow64_view_) {
      return false;
    }
    PathHasher hasher(records_.Seed());
    hasher.AddPath(path.Units(), path.Length());
    hasher.AddPath(kWow6432NodeFolded, std::char_traits<char16_t>::length(kWow6432NodeFolded));
    return records_.Find(hasher.Value()) != nullptr;
  }

  // The record of path when it is a link: marked so, and no key above it on
  // its own path is (a target is read as the path it names).
  const KeyRecords::Key* Link(const KeyPath& path) const {
    PathHasher hasher(records_.Seed());
    const KeyRecords::Key* root = records_.Find(hasher.Value());
    if (root != nullptr && root->IsLink()) {
      return path.Components() == 0 ? root : nullptr;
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
      const KeyRecords::Key* key = records_.Find(hasher.Value());
      if (key != nullptr && key->IsLink()) {
        return i + 1 == path.Length() ? key : nullptr;
      }
    }
    return nullptr;
  }

  // Reads where a link leads, below HKEY_LOCAL_MACHINE: its SymbolicLinkValue
  // of type REG_LINK, a full path \Registry\Machine\.... kAbsent when it has
  // none, leads elsewhere or cannot be read.
  KeySearch ReadTarget(const KeyRecords::Key& link, KeyPath* target) {
    std::uint64_t line = records_.LinkLine(link);
    if (line == KeyRecords::kNoLine) {
      return KeySearch::kAbsent;
    }
    // The value's line and the lines it goes on over.
    GrowableBuffer<char> text;
    if (!file_->Seek(line)) {
      return KeySearch::kAbsent;
    }
    for (bool first = true;; first = false) {
      LineReader::Got got = file_->Next();
      bool section = false;
      if (got == LineReader::Got::kLine && !first) {
        got = IsSectionLine(file_, &section);
      }
      if (got == LineReader::Got::kLine && !section) {
        got = file_->KeepWhole();
      }
      if (got == LineReader::Got::kNoMemory) {
        return KeySearch::kNoMemory;
      }
      if (got == LineReader::Got::kFailed) {
        return KeySearch::kAbsent;
      }
      if (got == LineReader::Got::kEnd || section) {
        break;
      }
      if ((!first && !text.Push('\n')) || !text.Append(file_->Bytes(), file_->Size())) {
        return KeySearch::kNoMemory;
      }
      if (!ValueLineGoesOn(file_->Bytes(), file_->Size())) {
        break;
      }
    }
    std::uint8_t data[kLargestLink];
    std::uint32_t type = 0;
    std::uint32_t size = sizeof(data);
    if (QueryRegistryValue(text.Data(), text.Size(), u"SymbolicLinkValue", &type, data, &size) !=
            platform::kSuccess ||
        type != kTypeLink) {
      return KeySearch::kAbsent;
    }
    char16_t units[kLargestLink / 2];
    std::size_t count = size / 2;
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    constexpr std::size_t kRootLength = sizeof(kMachineRoot) / sizeof(char16_t) - 1;
    if (count < kRootLength || (count > kRootLength && units[kRootLength] != u'\\')) {
      return KeySearch::kAbsent;
    }
    for (std::size_t i = 0; i < kRootLength; ++i) {
      if (UpcaseUnit(units[i]) != kMachineRoot[i]) {
        return KeySearch::kAbsent;
      }
    }
    return target->Assign(units + kRootLength, count - kRootLength) ? KeySearch::kFound
                                                                    : KeySearch::kNoMemory;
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
      const KeyRecords::Key* link = Link(*key);
      if (link == nullptr) {
        return KeySearch::kFound;
      }
      if (links == kLinksFollowed) {
        return KeySearch::kUnfollowable;
      }
      KeySearch read = ReadTarget(*link, key);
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
    bool below_classes = wow64_view_ && IsClassesNode(*key);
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

  LineReader* file_;
  const KeyRecords& records_;
  bool wow64_view_;
};

}  // namespace

KeySearch FindMachineKey(LineReader* file, const char16_t* sub_key, bool wow64_redirect,
                         FoundKey* found) {
  if (sub_key[0] == u'\\') {
    return KeySearch::kBadPath;
  }
  KeyRecords records;
  switch (records.ReadFile(file)) {
    case KeyRecords::Read::kDone:
      break;
    case KeyRecords::Read::kNoMemory:
      return KeySearch::kNoMemory;
    case KeyRecords::Read::kNotRegistry:
    case KeyRecords::Read::kFailed:
      return KeySearch::kAbsent;
  }
  KeyPath requested;
  if (!requested.Assign(sub_key, std::char_traits<char16_t>::length(sub_key))) {
    return KeySearch::kNoMemory;
  }
  if (!records.HasSections()) {
    return requested.Components() == 0 ? KeySearch::kFound : KeySearch::kAbsent;
  }
  KeyWalk walk(file, records, wow64_redirect && records.Wow64());
  KeySearch walked = walk.Walk(requested, &found->path);
  if (walked != KeySearch::kFound) {
    return walked;
  }
  PathHasher hasher(records.Seed());
  hasher.AddPath(found->path.Units(), found->path.Length());
  // Sections of other keys whose hashes agree in these bits are passed over
  // when the key is read.
  std::uint32_t key = KeyRecords::SectionKey(hasher.Value());
  for (std::size_t i = 0; i < records.Sections().Size(); ++i) {
    const KeyRecords::Section& section = records.Sections()[i];
    if (section.key == key && !found->sections.Push(section.line)) {
      return KeySearch::kNoMemory;
    }
  }
  return KeySearch::kFound;
}

}  // namespace installstats::wine_prefix
