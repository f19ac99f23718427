#include "platform/wine_prefix/registry_file.h"

#include <cstdint>
#include <cstring>

#include "platform/wine_prefix/registry_key_facts.h"
#include "platform/wine_prefix/registry_key_path.h"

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

const char* LineEnd(const char* at, const char* end) {
  const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return newline != nullptr ? static_cast<const char*>(newline) : end;
}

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
  KeyWalk(const char* text, const char* sections, const char* end, bool wow64_view)
      : text_(text), sections_(sections), end_(end), wow64_view_(wow64_view) {}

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
    if (!probe_.AssignPrefix(path, path.Components()) || !probe_.AppendFrom(requested, next_step) ||
        !facts_.Scan(text_, sections_, end_, probe_)) {
      return KeySearch::kNoMemory;
    }
    return KeySearch::kFound;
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

  const char* text_;
  const char* sections_;
  const char* end_;
  bool wow64_view_;
  int passes_ = 0;
  KeyPath probe_;
  KeyFacts facts_;
};

}  // namespace

KeySearch FindMachineKey(const char* text, std::size_t size, const char16_t* sub_key,
                         RegistryKeyText* values) {
  if (sub_key[0] == u'\\') {
    return KeySearch::kBadPath;
  }
  if (size == 0) {
    return KeySearch::kAbsent;
  }
  const char* end = text + size;
  const char* line_end = LineEnd(text, end);
  const char* header_end = line_end > text && line_end[-1] == '\r' ? line_end - 1 : line_end;
  if (!StartsWith(text, line_end, kHeader) ||
      SkipBlanks(text + sizeof(kHeader) - 1, header_end) != header_end) {
    return KeySearch::kAbsent;
  }

  // The lines before the first section say which kind of prefix this is.
  bool wow64_view = false;
  const char* sections = nullptr;
  for (const char* line = line_end; line < end; line = line_end) {
    line = line + 1;
    line_end = LineEnd(line, end);
    const char* at = SkipBlanks(line, line_end);
    if (at < line_end && *at == '[') {
      sections = line;
      break;
    }
    wow64_view = wow64_view || StartsWith(at, line_end, kArch64);
  }

  KeyPath requested;
  if (!requested.Assign(sub_key, LengthOf(sub_key))) {
    return KeySearch::kNoMemory;
  }
  if (sections == nullptr) {
    return requested.Components() == 0 ? KeySearch::kFound : KeySearch::kAbsent;
  }
  KeyWalk walk(text, sections, end, wow64_view);
  return walk.Walk(requested, values);
}

}  // namespace installstats::wine_prefix
