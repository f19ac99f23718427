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
#include "platform/wine_prefix/common/text.h"
#include "platform/wine_prefix/registry/registry_lines.h"

namespace installstats::wine_prefix {

struct PathHash {
  std::uint64_t a;
  std::uint64_t b;
  bool operator==(const PathHash& other) const { return a == other.a && b == other.b; }
};

// Hashes a folded path component by component. A component is hashed as
// bytes, eight at a time: a unit below 0x80 as its own byte, any other as
// three bytes that no unit below 0x80 gives. So a plain ASCII name in the
// file is hashed straight from its bytes, folded a word at a time: hashing
// names is the largest part of the pass over a fresh prefix's 9,000
// sections, and one unit at a time it took twice as long.
class PathHasher {
 public:
  struct State {
    std::uint64_t a;
    std::uint64_t b;
  };

  explicit PathHasher(std::uint64_t seed)
      : state_{seed ^ 0x243F6A8885A308D3u, (seed ^ 0x13198A2E03707344u) * 0x9E3779B97F4A7C15u} {}

  // A unit of a component, folded already.
  void Unit(char16_t unit) {
    if (unit < 0x80) {
      Byte(static_cast<std::uint8_t>(unit));
      return;
    }
    Byte(static_cast<std::uint8_t>(0xE0 | (unit >> 12)));
    Byte(static_cast<std::uint8_t>(0x80 | ((unit >> 6) & 0x3F)));
    Byte(static_cast<std::uint8_t>(0x80 | (unit & 0x3F)));
  }
  // Printable ASCII bytes (0x20 to 0x7E) of a component, not yet folded.
  void PlainBytes(const char* bytes, std::size_t count) {
    for (; fill_ != 0 && count != 0; --count) {
      Unit(AsciiUpper(static_cast<char16_t>(*bytes++)));
    }
    for (; count >= 8; count -= 8, bytes += 8) {
      word_ = FoldWord(LoadWord(bytes));
      length_ += 8;
      Flush();
    }
    for (; count != 0; --count) {
      Unit(AsciiUpper(static_cast<char16_t>(*bytes++)));
    }
  }
  void EndComponent() {
    if (fill_ != 0) {
      Flush();
    }
    word_ = length_;
    Flush();
    length_ = 0;
  }
  // The components of a folded path, joined by single backslashes.
  void AddPath(const char16_t* units, std::size_t length) {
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

  // Between components only.
  State Save() const { return state_; }
  void Restore(const State& state) { state_ = state; }
  static PathHash ValueOf(const State& state) {
    return PathHash{Mix(state.a), Mix(state.b ^ 0xC2B2AE3D27D4EB4Fu)};
  }
  PathHash Value() const { return ValueOf(state_); }

 private:
  static constexpr std::uint64_t kOnes = 0x0101010101010101u;

  // Eight bytes below 0x80, 'a' to 'z' made upper case: each byte's top bit
  // tells whether it is at least 'a', and whether it is beyond 'z'.
  static std::uint64_t FoldWord(std::uint64_t word) {
    std::uint64_t from_a = word + (0x80 - 'a') * kOnes;
    std::uint64_t beyond_z = word + (0x80 - 'z' - 1) * kOnes;
    std::uint64_t lower = from_a & ~beyond_z & (0x80 * kOnes);
    return word - (lower >> 2);
  }
  static std::uint64_t LoadWord(const char* bytes) {
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 8; ++i) {
      word |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
    }
    return word;
  }
  void Byte(std::uint8_t byte) {
    word_ |= static_cast<std::uint64_t>(byte) << (8 * fill_);
    ++length_;
    if (++fill_ == 8) {
      Flush();
    }
  }
  void Flush() {
    state_.a = (state_.a ^ word_) * 0x100000001B3u;
    state_.b = (state_.b + word_) * 0xFF51AFD7ED558CCDu;
    state_.b ^= state_.b >> 29;
    word_ = 0;
    fill_ = 0;
  }
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53u;
    return x ^ (x >> 33);
  }
  State state_;
  std::uint64_t word_ = 0;
  unsigned fill_ = 0;
  std::uint64_t length_ = 0;
};

class KeyRecords {
 public:
  static constexpr std::uint64_t kNoLine = UINT64_MAX;

  // 95 bits of a key's path hash, in 16 bytes with what the lookup needs.
  struct Key {
    std::uint64_t a;
    std::uint32_t b;     // its top bit marks a slot in use
    std::uint32_t link;  // for a key marked as a link, 1 + its index in the links
    bool IsLink() const { return link != 0; }
  };

  struct Section {
    std::uint64_t line;  // offset of the section line
    std::uint32_t key;   // 32 bits of its key's path hash
  };

  enum class Read { kDone, kNotRegistry, kFailed, kNoMemory };

  KeyRecords();

  // Reads the file from its start: its header, whether it is a 64-bit
  // prefix's (#arch=win64 before the first section), and every section.
  [[nodiscard]] Read ReadFile(LineReader* file);
  // Reads the header alone, up to the first section line (*at_section) or
  // the end of the file; Wow64() then says which kind of prefix it is.
  [[nodiscard]] Read ReadHeader(LineReader* file, bool* at_section);

  bool Wow64() const { return wow64_; }
  bool HasSections() const { return sections_.Size() != 0 || any_section_line_; }
  std::uint64_t Seed() const { return seed_; }
  // The record of a key, or null when no section names it or a key below it.
  const Key* Find(const PathHash& hash) const;
  const GrowableBuffer<Section>& Sections() const { return sections_; }
  static std::uint32_t SectionKey(const PathHash& hash) {
    return static_cast<std::uint32_t>(hash.a);
  }
  // Where the SymbolicLinkValue line of a link's first marked section lies,
  // or kNoLine.
  std::uint64_t LinkLine(const Key& key) const { return links_[key.link - 1].line; }

 private:
  // A component of the last section line read: the hasher's state after
  // it, and where it ended among the line's plain bytes (see
  // ReadSectionName).
  struct Component {
    PathHasher::State state;
    std::size_t plain_end;
  };

  static Key KeyOf(const PathHash& hash) {
    return Key{hash.a, static_cast<std::uint32_t>(hash.b) | 0x80000000u, 0};
  }
  // A section marked as a link, and where its SymbolicLinkValue line lies.
  struct LinkMark {
    PathHash key;
    std::uint64_t line;
  };

  // The pass notes the keys it meets, and they go into the table only when
  // kNotedAtMost of them are waiting or the pass has ended: inserting each
  // as the file streamed by missed the cache on most keys, and took 40% of
  // the lookup on a fresh prefix (about 15,000 keys noted).
  static constexpr std::size_t kNotedAtMost = 16 * 1024;
  [[nodiscard]] bool Note(const PathHash& hash);
  [[nodiscard]] bool TableNoted();
  // Tables what is noted, then marks the keys that are links.
  Read BuildTable();
  Key* Place(const Key& key);
  Read ReadLines(LineReader* file);
  Read ReadSections(LineReader* file);
  // Marks the key of a section as a link, with where its target lies, by
  // reading the section's body again; the pass then goes on at resume (the
  // next section line), unless the body ended the file.
  Read RecordLink(LineReader* file, const PathHash& section, std::uint64_t section_line,
                  bool at_end, std::uint64_t resume);
  // Records the key of a section line and the keys above it; *closed tells
  // whether the line was well formed, *key its key.
  Read ReadSectionLine(LineReader* file, std::size_t blanks, bool* closed, PathHash* key);

  std::uint64_t seed_;
  bool wow64_ = false;
  bool any_section_line_ = false;
  GrowableBuffer<Key> noted_;  // during the pass, with repeats
  GrowableBuffer<Key> table_;  // open addressing; a power of two of slots
  std::size_t keys_ = 0;
  GrowableBuffer<Section> sections_;
  GrowableBuffer<LinkMark> links_;
  // The last well-formed section line's plain bytes and components: a line
  // that starts as it did takes the records of the keys they share from it,
  // as Wine writes keys beside their siblings.
  GrowableBuffer<char> last_name_;
  GrowableBuffer<Component> components_;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_REGISTRY_RECORDS_H
