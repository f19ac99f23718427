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
constexpr char16_t kMachineRoot[] = u"\\REGISTRY\\MACHINE";
constexpr std::size_t kLongestName = 256;
constexpr std::uint32_t kTypeLink = 6;
constexpr std::uint32_t kLargestLink = 2048;

// The sections of the key, in file order.
bool SectionsOf(const KeyRecords& records, const PathHash& key,
                GrowableBuffer<SectionMark>* sections) {
  sections->Clear();
  for (std::size_t i = 0; i < records.Sections().Size(); ++i) {
    const KeyRecords::Section& section = records.Sections()[i];
    if (section.key == key && !sections->Push(SectionMark{section.line, section.digest})) {
      return false;
    }
  }
  return true;
}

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

  // Whether a link's target was read from sections that no longer hold
  // what the pass read.
  bool Changed() const { return changed_; }

 private:
  // The hash of path, with the components of suffix (folded) after it.
  PathHash HashOf(const KeyPath& path, const char16_t* suffix = u"") const {
    PathHasher hasher(records_.Seed());
    hasher.AddPath(path.Units(), path.Length());
    hasher.AddPath(suffix, std::char_traits<char16_t>::length(suffix));
    return hasher.Value();
  }

  bool Exists(const KeyPath& path) const {
    bool link = false;
    return path.Components() == 0 || records_.Find(HashOf(path), &link);
  }

  bool HasWow64Node(const KeyPath& path) const {
    bool link = false;
    return wow64_view_ && records_.Find(HashOf(path, kWow6432NodeFolded), &link);
  }

  // Whether path is a link: marked so, and no key above it on its own path
  // is (a target is read as the path it names).
  bool IsLink(const KeyPath& path) const {
    PathHasher hasher(records_.Seed());
    bool link = false;
    if (records_.Find(hasher.Value(), &link) && link) {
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
      if (records_.Find(hasher.Value(), &link) && link) {
        return i + 1 == path.Length();
      }
    }
    return false;
  }

  // Reads where the link path leads, below HKEY_LOCAL_MACHINE: the last
  // SymbolicLinkValue in its sections, of type REG_LINK, a full path
  // \Registry\Machine\.... kAbsent when it has none, leads elsewhere or
  // cannot be read.
  KeySearch ReadTarget(KeyPath* path) {
    GrowableBuffer<SectionMark> sections;
    if (!SectionsOf(records_, HashOf(*path), &sections)) {
      return KeySearch::kNoMemory;
    }
    GrowableBuffer<char> text;
    std::size_t value_data = 0;
    switch (ReadValueLines(file_, sections, u"SymbolicLinkValue", &text, &value_data)) {
      case ValueLines::kFound:
        break;
      case ValueLines::kNoMemory:
        return KeySearch::kNoMemory;
      case ValueLines::kChanged:
        changed_ = true;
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
    constexpr std::size_t kRootLength = sizeof(kMachineRoot) / sizeof(char16_t) - 1;
    if (count < kRootLength || (count > kRootLength && units[kRootLength] != u'\\')) {
      return KeySearch::kAbsent;
    }
    for (std::size_t i = 0; i < kRootLength; ++i) {
      if (FoldUnit(units[i]) != kMachineRoot[i]) {
        return KeySearch::kAbsent;
      }
    }
    return path->Assign(units + kRootLength, count - kRootLength) ? KeySearch::kFound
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
  bool changed_ = false;
};

KeySearch FindOnce(LineReader* file, const KeyPath& requested, bool wow64_redirect, FoundKey* found,
                   bool* changed) {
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
  if (!records.HasSections()) {
    return requested.Components() == 0 ? KeySearch::kFound : KeySearch::kAbsent;
  }
  KeyWalk walk(file, records, wow64_redirect && records.Wow64());
  KeySearch walked = walk.Walk(requested, &found->path);
  *changed = walk.Changed();
  if (walked != KeySearch::kFound || *changed) {
    return walked;
  }
  PathHasher hasher(records.Seed());
  hasher.AddPath(found->path.Units(), found->path.Length());
  return SectionsOf(records, hasher.Value(), &found->sections) ? KeySearch::kFound
                                                               : KeySearch::kNoMemory;
}

}  // namespace

KeySearch FindMachineKey(LineReader* file, const char16_t* sub_key, bool wow64_redirect,
                         FoundKey* found) {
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
    KeySearch search = FindOnce(file, requested, wow64_redirect, found, &changed);
    if (!changed) {
      return search;
    }
  }
  return KeySearch::kAbsent;
}

}  // namespace installstats::wine_prefix
