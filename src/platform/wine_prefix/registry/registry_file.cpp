#include "platform/wine_prefix/registry/registry_file.h"

#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/registry/registry_key_facts.h"
#include "platform/wine_prefix/registry/registry_key_path.h"

namespace installstats::wine_prefix {
namespace {

constexpr char kHeader[] = "WINE REGISTRY Version 2";
constexpr char kArch64[] = "#arch=win64";
constexpr char16_t kSoftware[] = u"SOFTWARE";
constexpr char16_t kWow64Node[] = u"WOW6432NODE";
constexpr char16_t kClasses[] = u"CLASSES";
constexpr std::size_t kLinksFollowed = 16;
constexpr std::size_t kLongestName = 256;
constexpr int kPasses = 64;

const char* SkipBlanks(const char* at, const char* end) {
  while (at < end && (*at == ' ' || *at == '\t')) {
    ++at;
  }
  return at;
}

bool StartsWith(const char* at, const char* end, const char* prefix) {
  std::size_t length = std::strlen(prefix);
  return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
}

std::size_t LengthOf(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

// Walks a requested path to the key it names, component by component, as
// Wine opens it for a 32-bit process. Each step asks about keys along the
// way; one pass over the file answers every question about the keys along
// one guessed path (the probe), and a wrong guess costs another pass.
//
// In a 64-bit prefix a key that has a Wow6432Node subkey stands, for a
// 32-bit process, for that subkey (a step named Wow6432Node itself stays
// there); below Software\Classes\Wow6432Node, a subkey it lacks is taken
// from Software\Classes instead. Links are followed everywhere.
class KeyWalk {
 public:
  KeyWalk(RegistryStream* file, std::uint64_t sections, bool wow64_view, bool quick_reject)
      : file_(file), sections_(sections), wow64_view_(wow64_view), facts_(quick_reject) {}

  KeySearch Walk(const KeyPath& requested, RegistryKeyText* values) {
    KeySearch guessed = Guess(requested);
    if (guessed != KeySearch::kFound) {
      return guessed;
    }
    KeyPath key;  // the root
    for (std::size_t step = 0; step < requested.Components(); ++step) {
      KeySearch taken = Step(requested, step, &key);
      if (taken != KeySearch::kFound) {
        return taken;
      }
    }
    bool has_node = false;
    KeySearch asked = HasWow64Node(key, requested, requested.Components(), &has_node);
    if (asked != KeySearch::kFound) {
      return asked;
    }
    if (has_node) {
      KeySearch moved = Descend(&key, kWow64Node, requested, requested.Components());
      if (moved != KeySearch::kFound) {
        return moved;
      }
    }
    // The values come with a pass whose probe is the key itself.
    if (probe_.Components() != key.Components()) {
      KeySearch covered = Rescan(key, requested, requested.Components());
      if (covered != KeySearch::kFound) {
        return covered;
      }
    }
    RegistryKeyText* found = facts_.Values();
    return values->Append(found->Bytes(), found->Size()) ? KeySearch::kFound : KeySearch::kNoMemory;
  }

 private:
  // The first probe: the requested path, below Software\Wow6432Node when
  // that is where a 64-bit prefix keeps Software for 32-bit processes.
  KeySearch Guess(const KeyPath& requested) {
    bool redirect =
        wow64_view_ && requested.ComponentIs(0, kSoftware) && !requested.ComponentIs(1, kWow64Node);
    KeyPath guess;
    if (redirect) {
      if (!guess.AssignPrefix(requested, 1) || !guess.Append(kWow64Node, LengthOf(kWow64Node)) ||
          !guess.AppendFrom(requested, 1)) {
        return KeySearch::kNoMemory;
      }
    } else if (!guess.AssignPrefix(requested, requested.Components())) {
      return KeySearch::kNoMemory;
    }
    return Rescan(guess, requested, requested.Components());
  }

  // Scans with probe = path and then the requested components from
  // next_step on.
  KeySearch Rescan(const KeyPath& path, const KeyPath& requested, std::size_t next_step) {
    if (++passes_ > kPasses) {
      return KeySearch::kAbsent;
    }
    if (!probe_.AssignPrefix(path, path.Components()) || !probe_.AppendFrom(requested, next_step)) {
      return KeySearch::kNoMemory;
    }
    switch (facts_.Scan(file_, sections_, probe_)) {
      case KeyFacts::Scanned::kDone:
        return KeySearch::kFound;
      case KeyFacts::Scanned::kNoMemory:
        return KeySearch::kNoMemory;
      case KeyFacts::Scanned::kUnreadable:
        break;
    }
    return KeySearch::kAbsent;
  }

  // Makes the facts cover path.
  KeySearch Cover(const KeyPath& path, const KeyPath& requested, std::size_t next_step) {
    return path.IsPrefixOf(probe_) ? KeySearch::kFound : Rescan(path, requested, next_step);
  }

  KeySearch HasWow64Node(const KeyPath& path, const KeyPath& requested, std::size_t next_step,
                         bool* has_node) {
    *has_node = false;
    if (!wow64_view_) {
      return KeySearch::kFound;
    }
    KeySearch covered = Cover(path, requested, next_step);
    *has_node = covered == KeySearch::kFound && facts_.HasWow64Node(path.Components());
    return covered;
  }

  // Moves *key to its subkey name (folded units) if that exists, following
  // links; kAbsent if it does not.
  KeySearch Descend(KeyPath* key, const char16_t* name, const KeyPath& requested,
                    std::size_t next_step) {
    if (!key->Append(name, LengthOf(name))) {
      return KeySearch::kNoMemory;
    }
    return Settle(key, requested, next_step);
  }

  // Whether *key exists, following it while it is a link.
  KeySearch Settle(KeyPath* key, const KeyPath& requested, std::size_t next_step) {
    for (std::size_t links = 0;; ++links) {
      KeySearch covered = Cover(*key, requested, next_step);
      if (covered != KeySearch::kFound) {
        return covered;
      }
      if (!facts_.Exists(key->Components())) {
        return KeySearch::kAbsent;
      }
      if (facts_.LinkAt() != key->Components()) {
        return KeySearch::kFound;
      }
      if (links == kLinksFollowed) {
        return KeySearch::kUnfollowable;
      }
      if (!facts_.LinkReadable()) {
        return KeySearch::kAbsent;
      }
      if (!key->AssignPrefix(facts_.LinkTarget(), facts_.LinkTarget().Components())) {
        return KeySearch::kNoMemory;
      }
    }
  }

  KeySearch Step(const KeyPath& requested, std::size_t step, KeyPath* key) {
    if (requested.ComponentLength(step) > kLongestName) {
      return KeySearch::kUnfollowable;
    }
    bool has_node = false;
    KeySearch asked = HasWow64Node(*key, requested, step, &has_node);
    if (asked != KeySearch::kFound) {
      return asked;
    }
    if (has_node) {
      KeySearch moved = Descend(key, kWow64Node, requested, step + 1);
      if (moved != KeySearch::kFound || requested.ComponentIs(step, kWow64Node)) {
        return moved;
      }
    }
    bool below_classes = wow64_view_ && IsClassesNode(*key);
    KeyPath before;
    if (below_classes && !before.AssignPrefix(*key, key->Components() - 1)) {
      return KeySearch::kNoMemory;
    }
    std::size_t start = requested.ComponentStart(step);
    if (!key->Append(requested.Units() + start, requested.ComponentLength(step))) {
      return KeySearch::kNoMemory;
    }
    KeySearch settled = Settle(key, requested, step + 1);
    if (settled != KeySearch::kAbsent || !below_classes) {
      return settled;
    }
    if (!before.Append(requested.Units() + start, requested.ComponentLength(step)) ||
        !key->AssignPrefix(before, before.Components())) {
      return KeySearch::kNoMemory;
    }
    return Settle(key, requested, step + 1);
  }

  static bool IsClassesNode(const KeyPath& key) {
    return key.Components() == 3 && key.ComponentIs(0, kSoftware) && key.ComponentIs(1, kClasses) &&
           key.ComponentIs(2, kWow64Node);
  }

  RegistryStream* file_;
  std::uint64_t sections_;
  bool wow64_view_;
  int passes_ = 0;
  KeyPath probe_;
  KeyFacts facts_;
};

// Makes the window hold at least count bytes from *at on (fewer at the end
// of the file), keeping *at pointing at the same byte. False when the file
// cannot be read, or when they do not fit in the window.
bool Need(RegistryStream* file, const char** at, std::size_t count) {
  while (static_cast<std::size_t>(file->End() - *at) < count) {
    std::uint64_t offset = file->OffsetOf(*at);
    RegistryStream::Read read = file->ReadOn(*at);
    if (read == RegistryStream::Read::kFailed || file->LineStartLost() ||
        file->OffsetOf(file->Begin()) != offset) {
      return false;
    }
    *at = file->Begin();
    if (read == RegistryStream::Read::kEnd) {
      return true;
    }
  }
  return true;
}

// Reads the lines before the first section: the header line, then which
// kind of prefix this is. Leaves the window at the first section line.
KeySearch ReadPrelude(RegistryStream* file, bool* wow64_view, bool* has_sections,
                      std::uint64_t* sections) {
  *wow64_view = false;
  *has_sections = false;
  constexpr std::size_t kHeaderLength = sizeof(kHeader) - 1;
  constexpr std::size_t kArchLength = sizeof(kArch64) - 1;

  // The header line: exactly the header, a CR allowed after it.
  const char* line = file->Begin();
  if (!Need(file, &line, kHeaderLength + 2)) {
    return KeySearch::kAbsent;
  }
  const char* end = file->End();
  const char* line_end = line + kHeaderLength;
  if (!StartsWith(line, end, kHeader)) {
    return KeySearch::kAbsent;
  }
  if (line_end < end && *line_end == '\r') {
    ++line_end;
  }
  if (line_end < end && *line_end != '\n') {
    return KeySearch::kAbsent;
  }
  const void* newline = line_end < end ? line_end : nullptr;
  while (newline != nullptr) {
    line = line_end + 1;
    // The line's first byte that is not blank, however many blanks come
    // first, and room after it to see how the line goes on.
    std::size_t blanks = 0;
    for (;;) {
      std::size_t wanted = blanks + kArchLength + 1;
      if (!Need(file, &line, wanted)) {
        return KeySearch::kAbsent;
      }
      blanks = static_cast<std::size_t>(SkipBlanks(line + blanks, file->End()) - line);
      if (line + blanks < file->End() || static_cast<std::size_t>(file->End() - line) < wanted) {
        break;  // a byte that is not blank, or the end of the file
      }
    }
    if (!Need(file, &line, blanks + kArchLength)) {
      return KeySearch::kAbsent;
    }
    const char* at = line + blanks;
    if (at < file->End() && *at == '[') {
      *has_sections = true;
      *sections = file->OffsetOf(line);
      return file->ReadOn(line) == RegistryStream::Read::kFailed ? KeySearch::kAbsent
                                                                 : KeySearch::kFound;
    }
    *wow64_view = *wow64_view || StartsWith(at, file->End(), kArch64);
    // The rest of the line does not matter: on to its end.
    for (;;) {
      newline = std::memchr(at, '\n', static_cast<std::size_t>(file->End() - at));
      if (newline != nullptr) {
        line_end = static_cast<const char*>(newline);
        break;
      }
      RegistryStream::Read read = file->ReadOn(file->End());
      if (read != RegistryStream::Read::kMore) {
        return read == RegistryStream::Read::kFailed ? KeySearch::kAbsent : KeySearch::kFound;
      }
      at = file->Begin();
    }
  }
  return KeySearch::kFound;  // the file ends without sections
}

}  // namespace

KeySearch FindMachineKey(RegistryStream* file, const char16_t* sub_key, RegistryKeyText* values,
                         bool quick_reject) {
  if (sub_key[0] == u'\\') {
    return KeySearch::kBadPath;
  }
  bool wow64_view = false;
  bool has_sections = false;
  std::uint64_t sections = 0;
  KeySearch prelude = ReadPrelude(file, &wow64_view, &has_sections, &sections);
  if (prelude != KeySearch::kFound) {
    return prelude;
  }
  KeyPath requested;
  if (!requested.Assign(sub_key, LengthOf(sub_key))) {
    return KeySearch::kNoMemory;
  }
  if (!has_sections) {
    return requested.Components() == 0 ? KeySearch::kFound : KeySearch::kAbsent;
  }
  KeyWalk walk(file, sections, wow64_view, quick_reject);
  return walk.Walk(requested, values);
}

KeySearch FindMachineKey(const char* text, std::size_t size, const char16_t* sub_key,
                         RegistryKeyText* values, std::size_t chunk, bool quick_reject) {
  RegistryStream file;
  file.OpenMemory(text, size, chunk);
  return FindMachineKey(&file, sub_key, values, quick_reject);
}

}  // namespace installstats::wine_prefix
