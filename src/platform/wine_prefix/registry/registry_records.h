// What one pass over a registry file records of its sections, so that any
// lookup is answered without reading the file again:
//   WINE REGISTRY Version 2
//   #arch=win64
//   [Software\\Vendor\\Product] 1700000000
//   #time=1d9...
//   "Value"="text"
// Each key that has values, or no subkeys, has a section: a line naming the
// key in brackets, then its value lines up to the next section line (any
// line whose first byte that is not blank is '['). A key exists when a
// section names it or a key below it. Keys are recorded by a hash of their
// folded path, seeded afresh for each file so that no file can be made to
// collide; a key's sections are read again only by their offsets, and are
// known to hold what the pass read by the digest of their bytes.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/registry/registry_lines.h"

namespace installstats::wine_prefix {

// 96 bits of a path's hash, seeded afresh for each file: no file can make
// two of its keys meet, and a key's record stays at 16 bytes.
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

class KeyRecords {
 public:
  struct Section {
    std::uint64_t line;    // offset of the section line
    std::uint64_t digest;  // of its bytes up to the next section line
    PathHash key;
    // For a section written below a key that was a link by then (Wine's
    // loader creates it through the link), how many of its components name
    // that link; 0 for any other. Until PlaceBelowLinks moves it, key is
    // the key as written, and a mark in its body marks no key.
    std::uint32_t link_depth;
    bool marked;   // its body holds a link mark
    bool dropped;  // it belongs to no key
  };

  enum class Read { kDone, kNotRegistry, kFailed, kNoMemory };

  KeyRecords();
  KeyRecords(const KeyRecords&) = delete;
  KeyRecords& operator=(const KeyRecords&) = delete;

  // Reads the file from its start: its header, whether it is a 64-bit
  // prefix's (#arch=win64 before the first section), and every section.
  [[nodiscard]] Read ReadFile(LineReader* file);
  // Reads the header alone, up to the first section line (*at_section) or
  // the end of the file; Wow64() then says which kind of prefix it is.
  [[nodiscard]] Read ReadHeader(LineReader* file, bool* at_section);

  bool Wow64() const { return arch_ == 64; }
  // The digest of the bytes the pass read (see LineReader::ReadDigest).
  std::uint64_t ReadDigest() const { return read_digest_; }
  std::uint64_t ReadCount() const { return read_count_; }
  bool HasSections() const { return any_section_line_; }
  std::uint64_t Seed() const { return seed_; }
  // Whether a section names the key or a key below it; *link tells whether
  // one of its sections marks it as a link.
  bool Find(const PathHash& key, bool* link) const;
  const GrowableBuffer<Section>& Sections() const { return sections_; }

  // For the lookup, which places the sections written below links.
  bool AnyBelowLink() const { return any_below_link_; }
  GrowableBuffer<Section>& MutableSections() { return sections_; }
  // Records the key; null for lack of memory, else whether it is a link.
  [[nodiscard]] bool Add(const PathHash& key, bool* link = nullptr);
  void MarkLink(const PathHash& key) { table_[SlotOf(key)].link = true; }

 private:
  struct Key {
    PathHash hash;
    bool used;
    bool link;
  };

  // The slot of key, or the free slot where it would go.
  std::size_t SlotOf(const PathHash& key) const;
  [[nodiscard]] bool Grow();
  // Records the key of a section line and the keys above it; *closed tells
  // whether the line was well formed, *section its key.
  Read ReadSectionLine(LineReader* file, const char* bracket, bool* closed, Section* section);
  Read ReadSections(LineReader* file);
  // Takes the line at at, when it names the architecture ("#arch=win32" or
  // "#arch=win64"), as Wine does while no key is open: false when it names
  // another, or another than a line before it, which ends Wine's load.
  bool TakeArch(const LineReader* file, const char* at);

  std::uint64_t seed_;
  int arch_ = 0;  // 32 or 64 once a line names it
  std::uint64_t read_digest_ = 0;
  std::uint64_t read_count_ = 0;
  bool any_below_link_ = false;
  bool any_section_line_ = false;
  GrowableBuffer<Key> table_;  // open addressing; a power of two of slots
  std::size_t keys_ = 0;
  GrowableBuffer<Section> sections_;
  GrowableBuffer<PathHash> components_;  // of the section line being read
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H
