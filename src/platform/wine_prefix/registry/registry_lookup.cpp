#include "platform/wine_prefix/registry/registry_lookup.h"

#include <string>

#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_scan.h"

namespace installstats::wine_prefix {
namespace {

// Links Wine follows in a row for one component of a path; one more fails.
constexpr std::size_t kLinksFollowed = 32;
constexpr char16_t kSoftware[] = u"SOFTWARE";
constexpr char16_t kClasses[] = u"CLASSES";
constexpr std::size_t kNodeLength = sizeof(kWow6432NodeFolded) / sizeof(char16_t) - 1;
// Passes over one file for one lookup, at most: each looks where a link
// led that the pass before it had not looked.
constexpr int kPassesPerLookup = 64;

// Walks a requested path to the key it names, component by component, over
// what the passes kept. In a 64-bit prefix a key that has a Wow6432Node
// subkey stands, for a 32-bit process, for that subkey (a step named
// Wow6432Node itself stays there); below Software\Classes\Wow6432Node, a
// subkey it lacks is taken from Software\Classes instead. Links are followed
// everywhere, into the users' hives too, whose files are read when a link
// first leads there. Where a pass kept too little to tell, the walk stops and
// names the path a new pass must look along (wider_path_).
class KeyWalk {
 public:
  KeyWalk(LineReader* file, bool view32, UserHives* users)
      : machine_(Hive::kMachine, view32), view32_(view32), users_(users) {
    files_[0] = file;
  }

  const HiveScan& Machine() const { return machine_; }

  // Looks requested up, reading the files as often as the walk asks.
  RegistryResult Find(const KeyPath& requested, FoundKey* found) {
    RegistryResult read = Rescan(Hive::kMachine, requested);
    for (int pass = 0;; ++pass) {
      if (read != RegistryResult::kFound) {
        return read;
      }
      if (!machine_.HasSections()) {
        return requested.Components() == 0 ? RegistryResult::kFound : RegistryResult::kAbsent;
      }
      RegistryResult walked = Walk(requested, &found->path);
      if (walked == RegistryResult::kNoMemory || walked == RegistryResult::kUnreadable) {
        return walked;
      }
      if (!wider_) {
        found->hive = hive_;
        if (walked != RegistryResult::kFound) {
          return walked;
        }
        return Scan().SectionsOf(found->path, &found->sections) ? RegistryResult::kFound
                                                                : RegistryResult::kNoMemory;
      }
      if (pass == kPassesPerLookup) {
        return RegistryResult::kUnfollowable;
      }
      read = Rescan(wider_hive_, wider_path_);
    }
  }

 private:
  HiveScan& Scan(Hive hive) {
    return hive == Hive::kMachine ? machine_ : users_scans_[static_cast<int>(hive) - 1];
  }
  HiveScan& Scan() { return Scan(hive_); }

  // Reads hive's file again, looking along path too. A users' file that is
  // no registry file holds no keys; system.reg's own kAbsent is the lookup's.
  RegistryResult Rescan(Hive hive, const KeyPath& path) {
    HiveScan& scan = Scan(hive);
    if (!scan.Want(path.Units(), path.Length())) {
      return RegistryResult::kNoMemory;
    }
    RegistryResult read = scan.ReadFile(files_[static_cast<int>(hive)]);
    return hive != Hive::kMachine && read == RegistryResult::kAbsent ? RegistryResult::kFound
                                                                     : read;
  }

  // One walk over what the passes kept, from HKEY_LOCAL_MACHINE to *key.
  RegistryResult Walk(const KeyPath& requested, KeyPath* key) {
    requested_ = &requested;
    hive_ = Hive::kMachine;
    wider_ = false;
    wider_failed_ = false;
    at_target_ = false;
    if (!key->Assign(u"", 0)) {
      return RegistryResult::kNoMemory;
    }
    for (std::size_t step = 0; step < requested.Components(); ++step) {
      RegistryResult taken = Step(step, key);
      if (taken != RegistryResult::kFound) {
        return taken;
      }
    }
    rest_ = requested.Components();
    RegistryResult node = HasNode(*key);
    if (node == RegistryResult::kFound) {
      return Descend(key, kWow6432NodeFolded, kNodeLength);
    }
    return node == RegistryResult::kNoMemory ? node
           : wider_                          ? RegistryResult::kAbsent
                                             : RegistryResult::kFound;
  }

  bool Redirected() { return view32_ && hive_ == Hive::kMachine && machine_.Win64(); }

  // Whether the pass over the hive tells of key; if not, the walk stops and
  // asks for a pass along key and the rest of the requested path.
  bool Known(const KeyPath& key) {
    if (wider_ || Scan().Reaches(key)) {
      return !wider_;
    }
    wider_ = true;
    wider_hive_ = hive_;
    wider_failed_ = !WithRest(key, &wider_path_);
    return false;
  }

  // Sets *path to key followed by the components of the requested path not
  // walked yet; false for lack of memory.
  [[nodiscard]] bool WithRest(const KeyPath& key, KeyPath* path) const {
    if (!path->Assign(key.Units(), key.Length())) {
      return false;
    }
    if (rest_ == requested_->Components()) {
      return true;
    }
    std::size_t from = requested_->ComponentStart(rest_);
    return path->Append(requested_->Units() + from, requested_->Length() - from);
  }

  // Whether path has a Wow6432Node subkey that stands for it: kFound,
  // kAbsent, or kNoMemory.
  RegistryResult HasNode(const KeyPath& path) {
    if (!Redirected()) {
      return RegistryResult::kAbsent;
    }
    KeyPath node;
    if (!node.Assign(path.Units(), path.Length()) ||
        !node.Append(kWow6432NodeFolded, kNodeLength)) {
      return RegistryResult::kNoMemory;
    }
    bool has = Known(node) && Scan().Exists(node);
    return wider_failed_ ? RegistryResult::kNoMemory
           : has         ? RegistryResult::kFound
                         : RegistryResult::kAbsent;
  }

  // Moves the walk into hive, reading its file the first time, looking
  // along key and the rest of the path: kAbsent when it has no file.
  RegistryResult Enter(Hive hive, const KeyPath& key) {
    if (hive != Hive::kMachine && files_[static_cast<int>(hive)] == nullptr) {
      LineReader* file = nullptr;
      RegistryResult opened =
          users_ != nullptr ? users_->Open(hive, &file) : RegistryResult::kAbsent;
      if (opened != RegistryResult::kFound) {
        return opened;
      }
      files_[static_cast<int>(hive)] = file;
      KeyPath wanted;
      if (!WithRest(key, &wanted)) {
        return RegistryResult::kNoMemory;
      }
      RegistryResult read = Rescan(hive, wanted);
      if (read != RegistryResult::kFound) {
        return read;
      }
    }
    hive_ = hive;
    return RegistryResult::kFound;
  }

  // Moves *key to where the link it names leads.
  RegistryResult ReadTarget(KeyPath* key) {
    LinkTarget target{};
    if (!Scan().TargetOf(*key, &target)) {
      return RegistryResult::kAbsent;
    }
    if (!key->Assign(target.units, target.length)) {
      return RegistryResult::kNoMemory;
    }
    RegistryResult entered = Enter(target.hive, *key);
    if (entered == RegistryResult::kFound) {
      entered = ThroughLinks(key);
    }
    if (entered != RegistryResult::kFound || !Redirected() || rest_ != requested_->Components() ||
        key->Components() != 4 || !IsClassesNode(*key) || !Known(*key) || Scan().Exists(*key)) {
      return entered;
    }
    // Where the path ends, a target that Software\Classes\Wow6432Node lacks
    // is Software\Classes's own, as Wine shares it there.
    KeyPath shared;
    std::size_t last = key->ComponentStart(3);
    if (!shared.Assign(u"SOFTWARE\\CLASSES", 16) ||
        !shared.Append(key->Units() + last, key->Length() - last) ||
        !key->Assign(shared.Units(), shared.Length())) {
      return RegistryResult::kNoMemory;
    }
    return RegistryResult::kFound;
  }

  // Moves *key, a link's target, to where it lies when a key above it is a
  // link too, as Wine follows those: kFound, or why it lies nowhere.
  RegistryResult ThroughLinks(KeyPath* key) {
    std::size_t hops = 0;
    for (std::size_t depth = 1; depth < key->Components(); ++depth) {
      KeyPath above;
      std::size_t above_length = key->ComponentStart(depth) - 1;
      if (!above.Assign(key->Units(), above_length)) {
        return RegistryResult::kNoMemory;
      }
      // Every link of the file is recorded, wherever it lies, so this needs
      // no pass along the keys above the target.
      if (!Scan().IsLink(above)) {
        continue;
      }
      if (++hops > kLinksFollowed) {
        return RegistryResult::kUnfollowable;
      }
      LinkTarget target{};
      if (!Scan().TargetOf(above, &target) || target.hive != hive_) {
        return RegistryResult::kAbsent;
      }
      KeyPath moved;
      if (!moved.Assign(target.units, target.length) ||
          !moved.Append(key->Units() + above_length, key->Length() - above_length) ||
          !key->Assign(moved.Units(), moved.Length())) {
        return RegistryResult::kNoMemory;
      }
      depth = 0;  // the keys above where it now lies may be links too
    }
    return RegistryResult::kFound;
  }

  // Moves *key to its subkey name (folded units) if that exists, following
  // links; kAbsent if it does not.
  RegistryResult Descend(KeyPath* key, const char16_t* name, std::size_t length) {
    if (!key->Append(name, length)) {
      return RegistryResult::kNoMemory;
    }
    return Settle(key);
  }

  // Whether *key exists, following it while it is a link.
  RegistryResult Settle(KeyPath* key) {
    for (std::size_t links = 0;; ++links) {
      if (!Known(*key) || !Scan().Exists(*key)) {
        return wider_failed_ ? RegistryResult::kNoMemory : RegistryResult::kAbsent;
      }
      if (!Scan().IsLink(*key)) {
        return RegistryResult::kFound;
      }
      if (links == kLinksFollowed) {
        return RegistryResult::kUnfollowable;
      }
      RegistryResult read = ReadTarget(key);
      if (read != RegistryResult::kFound) {
        return read;
      }
      at_target_ = true;
    }
  }

  RegistryResult Step(std::size_t step, KeyPath* key) {
    const KeyPath& requested = *requested_;
    std::size_t length = requested.ComponentLength(step);
    if (length > kLongestComponent) {
      return RegistryResult::kUnfollowable;
    }
    const char16_t* name = requested.Units() + requested.ComponentStart(step);
    rest_ = step;
    // Wine walks on from a link's target as the target is written: a
    // Wow6432Node below it stands for nothing there.
    RegistryResult node = at_target_ ? RegistryResult::kAbsent : HasNode(*key);
    at_target_ = false;
    if (node == RegistryResult::kNoMemory) {
      return node;
    }
    if (node == RegistryResult::kFound) {
      RegistryResult moved = Descend(key, kWow6432NodeFolded, kNodeLength);
      if (moved != RegistryResult::kFound || requested.ComponentIs(step, kWow6432NodeFolded)) {
        return moved;
      }
    }
    if (wider_) {
      return RegistryResult::kAbsent;
    }
    bool below_classes = Redirected() && key->Components() == 3 && IsClassesNode(*key);
    rest_ = step + 1;
    RegistryResult settled = Descend(key, name, length);
    if (settled != RegistryResult::kAbsent || !below_classes || wider_) {
      return settled;
    }
    // Software\Classes\Wow6432Node\name is missing: Software\Classes\name.
    if (!key->Assign(u"SOFTWARE\\CLASSES", 16)) {
      return RegistryResult::kNoMemory;
    }
    return Descend(key, name, length);
  }

  // Whether key is Software\Classes\Wow6432Node or lies below it.
  static bool IsClassesNode(const KeyPath& key) {
    return key.Components() >= 3 && key.ComponentIs(0, kSoftware) && key.ComponentIs(1, kClasses) &&
           key.ComponentIs(2, kWow6432NodeFolded);
  }

  HiveScan machine_;
  HiveScan users_scans_[kHives - 1] = {HiveScan(Hive::kDefaultUser, false),
                                       HiveScan(Hive::kUser, false)};
  LineReader* files_[kHives] = {};
  bool view32_;
  UserHives* users_;
  const KeyPath* requested_ = nullptr;
  Hive hive_ = Hive::kMachine;
  std::size_t rest_ = 0;    // the first component of the requested path not in the key
  bool at_target_ = false;  // whether the key is where a link led
  bool wider_ = false;
  bool wider_failed_ = false;
  Hive wider_hive_ = Hive::kMachine;
  KeyPath wider_path_;
};

// Whether machine's last pass over the file read a state that the file
// held: kFound, kChanged when it may not have, or why the file cannot tell. A
// file that had not changed for a while did, if it did not change during the
// pass. Else the pass digested what it read, and three more reads must give
// the same bytes: a read that meets a write in place can take some bytes of
// each state, and two reads in a row can meet two such writes alike.
RegistryResult HeldStill(LineReader* file, const SourceState& before, const HiveScan& machine) {
  SourceState after = file->Source()->State();
  if (before.settled) {
    // A change during the pass: the next one digests what it reads.
    return after.SameAs(before) ? RegistryResult::kFound : RegistryResult::kChanged;
  }
  for (int read = 0; read < 3; ++read) {
    bool same = false;
    LineReader::Got got = file->Reread(machine.ReadCount(), machine.ReadDigest(), &same);
    if (got != LineReader::Got::kLine) {
      return FailureOf(got);
    }
    if (!same) {
      return RegistryResult::kChanged;
    }
  }
  return RegistryResult::kFound;
}

}  // namespace

RegistryResult FindMachineKey(LineReader* file, const char16_t* sub_key, bool view32,
                              FoundKey* found, UserHives* users) {
  if (sub_key[0] == u'\\') {
    return RegistryResult::kBadPath;
  }
  KeyPath requested;
  if (!requested.Assign(sub_key, std::char_traits<char16_t>::length(sub_key))) {
    return RegistryResult::kNoMemory;
  }
  // A file rewritten while it is read is read again, up to a point: one that
  // never holds still holds no key.
  for (int attempt = 0; attempt < kReadsOfAChangingFile; ++attempt) {
    found->sections.Clear();
    if (!found->path.Assign(u"", 0)) {
      return RegistryResult::kNoMemory;
    }
    SourceState before = file->Source()->State();
    file->DigestReads(!before.settled);
    found->hive = Hive::kMachine;
    KeyWalk walk(file, view32, users);
    RegistryResult search = walk.Find(requested, found);
    if (search == RegistryResult::kUnreadable || search == RegistryResult::kNoMemory) {
      return search;
    }
    RegistryResult held = HeldStill(file, before, walk.Machine());
    if (held != RegistryResult::kChanged) {
      return held == RegistryResult::kFound ? search : held;
    }
  }
  return RegistryResult::kAbsent;
}

}  // namespace installstats::wine_prefix
