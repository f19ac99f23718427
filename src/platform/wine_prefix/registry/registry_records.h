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
// collide; a key's sections are read again only by their offsets.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "memory/growable_buffer.h"
#include "platform/wine_prefix/registry/registry_lines.h"

namespace installstats::wine_prefix {

struct PathHash {
  std::uint64_t a;
  std::uint64_t b;
  bool operator==(const PathHash& other) const { return a == other.a && b == other.b; }
};

// Hashes a folded path unit by unit, components joined by one backslash.
class PathHasher {
 public:
  explicit PathHasher(std::uint64_t seed)
      : a_(seed ^ 0x243F6A8885A308D3u), b_((seed ^ 0x13198A2E03707344u) * 0x9E3779B97F4A7C15u) {}
  void Add(char16_t unit) {
    a_ = (a_ ^ unit) * 0x100000001B3u;
    b_ = (b_ + unit) * 0xFF51AFD7ED558CCDu;
    b_ ^= b_ >> 29;
  }
  void Add(const char16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      Add(units[i]);
    }
  }
  PathHash Value() const { return PathHash{Mix(a_), Mix(b_ ^ 0xC2B2AE3D27D4EB4Fu)}; }

 private:
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53u;
    return x ^ (x >> 33);
  }
  std::uint64_t a_;
  std::uint64_t b_;
};

class KeyRecords {
 public:
  static constexpr std::uint64_t kNoLine = UINT64_MAX;

  struct Key {
    PathHash hash;
    // For a key marked as a link: the SymbolicLinkValue line of its first
    // marked section, or kNoLine.
    std::uint64_t link_line;
    std::uint8_t flags;
  };
  static constexpr std::uint8_t kUsed = 1;
  static constexpr std::uint8_t kLink = 2;

  struct Section {
    PathHash hash;
    std::uint64_t line;  // offset of the section line
  };

  enum class Read { kDone, kNotRegistry, kFailed, kNoMemory };

  KeyRecords();

  // Reads the file from its start: its header, whether it is a 64-bit
  // prefix's (#arch=win64 before the first section), and every section.
  [[nodiscard]] Read ReadFile(LineReader* file);

  bool Wow64() const { return wow64_; }
  bool HasSections() const { return sections_.Size() != 0 || any_section_line_; }
  std::uint64_t Seed() const { return seed_; }
  // The record of a key, or null when no section names it or a key below it.
  const Key* Find(const PathHash& hash) const;
  const GrowableBuffer<Section>& Sections() const { return sections_; }

 private:
  Key* Insert(const PathHash& hash);
  [[nodiscard]] bool Grow();
  Read ReadSections(LineReader* file);

  std::uint64_t seed_;
  bool wow64_ = false;
  bool any_section_line_ = false;
  GrowableBuffer<Key> table_;  // open addressing; a power of two of slots
  std::size_t keys_ = 0;
  GrowableBuffer<Section> sections_;
  GrowableBuffer<char16_t> name_;           // the section line's path
  GrowableBuffer<std::size_t> components_;  // where its components end
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H
