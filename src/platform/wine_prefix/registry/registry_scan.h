// One pass over a hive's file that keeps only what a lookup can reach:
//   WINE REGISTRY Version 2
//   #arch=win64
//   [Software\\Vendor\\Product] 1700000000
//   #time=1d9...
//   "Value"="text"
// Each key that has values, or no subkeys, has a section: a line naming the
// key in brackets, then its value lines up to the next section line (any
// line whose first byte that is not blank is '['). A key exists when a
// section names it or a key below it.
//
// The lookup names the paths it may walk (wanted paths). Each section name
// is compared in place with them and with the link keys met so far, unit by
// unit, and left at its first unit that no path can take: only the keys of
// wanted paths are recorded, and only their sections are digested. Links are
// followed as the loader meets them: a link key's target, once its
// SymbolicLinkValue is read, widens what is wanted, and a section written
// below a key that is a link by then lies where the link leads. Keys are
// recorded by a hash of their folded path, seeded afresh for each pass so
// that no file can be made to collide.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SCAN_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SCAN_H

#include <cstddef>
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/registry/registry_found_key.h"
#include "platform/wine_prefix/registry/registry_key_path.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_result.h"

namespace installstats::wine_prefix {

// 96 bits of a path's hash: no file can make two of its keys meet.
struct PathHash {
  std::uint64_t a;
  std::uint32_t b;
  bool operator==(const PathHash& other) const { return a == other.a && b == other.b; }
};

// Hashes a folded path component by component.
class PathHasher {
 public:
  explicit PathHasher(std::uint64_t seed)
      : a_(seed ^ 0x243F6A8885A308D3u), b_((seed ^ 0x13198A2E03707344u) * 0x9E3779B97F4A7C15u) {}

  // A unit of a component, folded already.
  void Unit(char16_t unit) { Mix(unit); }
  // No unit is this large: components that join differently hash apart.
  void EndComponent() { Mix(0x10000); }
  // The components of a folded path, joined by single backslashes.
  void AddPath(const char16_t* units, std::size_t length);
  PathHash Value() const;

 private:
  void Mix(std::uint32_t word) {
    a_ = (a_ ^ word) * 0x100000001B3u;
    b_ = (b_ + word) * 0xFF51AFD7ED558CCDu;
  }
  std::uint64_t a_;
  std::uint64_t b_;
};

// Where a link leads, as its last SymbolicLinkValue says.
struct LinkTarget {
  Hive hive;
  const char16_t* units;  // folded, components joined by single backslashes
  std::size_t length;
};

class HiveScan {
 public:
  // view32: the 32-bit view of a machine hive, where a 64-bit
  // prefix's keys stand for their Wow6432Node subkeys.
  HiveScan(Hive hive, bool view32);
  HiveScan(const HiveScan&) = delete;
  HiveScan& operator=(const HiveScan&) = delete;

  // Adds a path the lookup may walk (folded), compared with every section
  // of the next pass; false for lack of memory.
  [[nodiscard]] bool Want(const char16_t* units, std::size_t length);
  // Reads the file from its start: its header, whether it is a 64-bit
  // prefix's (#arch=win64 before the first section), and its sections.
  [[nodiscard]] RegistryResult ReadFile(LineReader* file);
  // Reads the header alone, up to the first section line (*at_section) or
  // the end of the file.
  [[nodiscard]] RegistryResult ReadHeader(LineReader* file, bool* at_section);

  bool Win64() const { return arch_ == 64; }
  bool HasSections() const { return any_section_line_; }
  std::uint64_t ReadDigest() const { return read_digest_; }
  std::uint64_t ReadCount() const { return read_count_; }

  // What the pass tells of a key (folded path): Reaches, whether it compared
  // every section with a path that leads to the key, so that the answers
  // below hold for it; a link key's are known wherever it lies.
  bool Reaches(const KeyPath& key) const;
  bool Exists(const KeyPath& key) const;
  // Marked as a link, with no key above it on its own path marked so (a
  // target is read as the path it names).
  bool IsLink(const KeyPath& key) const;
  // Whether the key's last SymbolicLinkValue names a key of a hive.
  bool TargetOf(const KeyPath& key, LinkTarget* target) const;
  [[nodiscard]] bool SectionsOf(const KeyPath& key, GrowableBuffer<SectionMark>* sections) const;

 private:
  struct Span {
    std::size_t start;  // in units_
    std::size_t length;
  };
  struct Wanted {
    Span path;
    // How many of its components the pass may have passed over without
    // comparing (a path wanted once the pass had begun); SIZE_MAX when it
    // cannot tell.
    std::size_t unsure_depth;
    std::size_t hops;  // links followed from a path the lookup named to this one
  };
  struct Key {
    PathHash hash;
    std::uint32_t link;  // its entry in links_, or kNoLink
    bool used;
    bool marked;
  };
  // A key marked as a link or holding a SymbolicLinkValue.
  struct Link {
    Span path;
    PathHash hash;
    bool met;  // marked by a section written where it lies: it takes sections below it
    bool has_target;
    Hive target_hive;
    Span target;
  };
  // The section whose body is being read.
  struct Section {
    bool open = false;
    bool recorded = false;
    bool known = false;  // key is set
    PathHash key{};
    bool placed = false;     // written below a link, it lies where the link leads
    bool dropped = false;    // written below a link that leads nowhere: it holds no key
    bool capturing = false;  // the value lines being read are SymbolicLinkValue's
    bool captured = false;
  };
  // Follows a name along one wanted path, component by component: each of
  // its components is the path's next one or, where the walk is
  // redirected, Wow6432Node.
  struct Cursor {
    std::size_t start;      // of the path's next component, in units_
    std::size_t end;        // of the path
    std::size_t component;  // the next component's length
    std::size_t at;         // units of the name's component so far
    std::size_t taken;      // components of the path taken
    bool as_path;
    bool as_node;
    bool alive;
  };
  struct Name;

  void Begin(Cursor* cursor, const Span& path) const;
  void BeginComponent(Cursor* cursor) const;
  void Step(Cursor* cursor, char16_t unit) const;
  bool EndComponent(Cursor* cursor) const;
  // Whether the whole of a folded path lies on a wanted path (*taken: how
  // many of that path's components it takes).
  bool Follows(const Span& wanted, const char16_t* units, std::size_t length,
               std::size_t* taken) const;

  static constexpr std::uint32_t kNoLink = UINT32_MAX;

  PathHash HashOf(const char16_t* units, std::size_t length) const;
  std::size_t SlotOf(const PathHash& key) const;
  [[nodiscard]] bool Grow();
  [[nodiscard]] bool Add(const PathHash& key, std::size_t* slot);
  const Key* Find(const PathHash& key) const;

  RegistryResult ReadSections(LineReader* file);
  // A line of SymbolicLinkValue's data after its first.
  RegistryResult CaptureLine(LineReader* file);
  // A line that starts with '#' and is no value's data: a link mark, or an
  // architecture line; *stop when it ends the load.
  RegistryResult ReadMarkLine(LineReader* file, const char* at, bool* stop);
  RegistryResult ReadSectionLine(LineReader* file, const char* bracket);
  RegistryResult ReadName(LineReader* file, const char* bracket, Name* name);
  // Whether the name is noted as the one before it was (its noted_bytes),
  // and if no path can take it either, where it closes (its dead_bytes).
  bool LikeNameBefore(const char* at, const char* end, Name* name);
  // Follows the name's known bytes with every cursor; false for lack of
  // memory.
  [[nodiscard]] bool FollowName(const char* at, const char* end, Name* name);
  // Notes the plain bytes of a name from at on, up to the noted depth;
  // where the decoder must go on.
  const char* NotePlain(const char* at, const char* end, std::uint64_t* noted, std::size_t* depth,
                        bool* in_component);
  [[nodiscard]] bool BeginCursors();
  // Keeps the met links whose paths go on with unit after the name's units
  // so far.
  void NarrowLinks(char16_t unit);
  [[nodiscard]] bool InsertMet(std::uint32_t link);
  // Takes a unit of a name's component with every cursor and met link, the
  // hash of the name's path, and the filter's hash when noted is not null.
  void FollowUnit(char16_t folded, PathHasher* hasher, std::uint64_t* noted);
  void StepCursors(char16_t folded);
  // What the name's end tells.
  void CloseName(const PathHasher& hasher, std::size_t depth, Name* name);
  // Notes the name's prefix of depth components in the filter, while
  // noting.
  void NoteComponent(std::uint64_t* noted, std::size_t depth, bool noting);
  // Ends the name's component number depth: notes the prefix it ends, then
  // moves every cursor and met link past it; false for lack of memory.
  [[nodiscard]] bool EndNameComponent(PathHasher* hasher, std::uint64_t* noted, std::size_t depth,
                                      bool noting);
  void TakeMetLink(Name* name, std::size_t depth);
  RegistryResult TakeName(const Name& name);
  RegistryResult PlaceBelowLink(const Name& name);
  RegistryResult SectionLink(std::uint32_t* link);
  RegistryResult MarkLink();
  // A value line that may name SymbolicLinkValue: if it does, its data
  // begins to be captured.
  RegistryResult ReadValueLine(LineReader* file);
  RegistryResult EndSection(LineReader* file);
  // Takes the open section's SymbolicLinkValue as the link's target.
  RegistryResult TakeTarget(std::uint32_t link);
  bool TakeArch(const LineReader* file, const char* at);
  // Whether Wine's loader creates no key for the open section: a component
  // of its name is too long. False when out of memory.
  [[nodiscard]] bool OpensNoKey(bool* no_key);

  [[nodiscard]] bool AddWanted(const char16_t* units, std::size_t length, std::size_t unsure_depth,
                               std::size_t hops);
  [[nodiscard]] bool FollowLink(std::uint32_t link);
  [[nodiscard]] bool WidenBy(std::size_t wanted, std::uint32_t link);
  bool MaybePassed(const char16_t* units, std::size_t length) const;
  void NotePassed(std::uint64_t prefix);
  // The filter's two bits for a prefix's hash.
  void FilterBits(std::uint64_t prefix, std::uint64_t bits[2]) const;
  [[nodiscard]] bool StoreUnits(const char16_t* units, std::size_t length, Span* span);

  Hive hive_;
  bool view32_;
  bool redirected_ = false;  // in this file: the view and #arch=win64
  std::uint64_t seed_;
  int arch_ = 0;  // 32 or 64 once a line names it
  std::uint64_t read_digest_ = 0;
  std::uint64_t read_count_ = 0;
  bool any_section_line_ = false;

  GrowableBuffer<char16_t> units_;  // the paths below
  GrowableBuffer<Wanted> wanted_;
  GrowableBuffer<Key> table_;  // open addressing; a power of two of slots
  std::size_t keys_ = 0;
  GrowableBuffer<Link> links_;
  GrowableBuffer<std::uint32_t> met_;     // links_ met, in the order of their paths' units
  GrowableBuffer<std::uint64_t> passed_;  // a filter of the names passed over
  std::uint64_t last_noted_[3] = {};      // the name before's, at each depth
  GrowableBuffer<SectionMark> marks_;
  GrowableBuffer<PathHash> mark_keys_;

  Section section_;
  GrowableBuffer<char> name_bytes_;  // the open section's name, as written
  std::size_t noted_bytes_ = 0;      // of its first noted components (Name)
  std::size_t dead_bytes_ = 0;       // up to where no path could take it (Name)
  GrowableBuffer<char16_t> scratch_;
  GrowableBuffer<char16_t> placed_;  // where the open section lies, when placed
  GrowableBuffer<Cursor> cursors_;   // along the wanted paths
  std::size_t alive_wanted_ = 0;
  // The met links whose paths begin with the name's units so far (met_
  // from links_low_ up to links_high_), the one the name has taken whole at
  // its last component's end, and whether either is left.
  std::size_t links_low_ = 0;
  std::size_t links_high_ = 0;
  std::size_t links_matched_ = 0;
  std::uint32_t named_link_ = 0;
  std::size_t alive_links_ = 0;
  GrowableBuffer<PathHash> prefixes_;
  GrowableBuffer<char> value_;  // SymbolicLinkValue's lines, joined by newlines
  std::size_t value_data_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_SCAN_H
