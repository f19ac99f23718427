// What one pass over a registry file's sections says about the keys along
// one path (the probe): for each of its first components, whether that key
// exists and whether it has a Wow6432Node subkey; the shortest of them that
// is a link, and where it leads; and the value lines of the whole path.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_FACTS_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_FACTS_H

#include <cstddef>
#include <cstdint>

#include "platform/wine_prefix/registry/registry_key_path.h"
#include "platform/wine_prefix/registry/registry_key_text.h"
#include "platform/wine_prefix/registry/registry_plain_probe.h"
#include "platform/wine_prefix/registry/registry_stream.h"

namespace installstats::wine_prefix {

class KeyFacts {
 public:
  static constexpr std::size_t kNoLink = SIZE_MAX;

  // quick_reject: whether section lines that surely tell nothing new are
  // passed over on their plain bytes alone (always, but for tests that
  // check it against the full comparison).
  explicit KeyFacts(bool quick_reject = true) : quick_reject_(quick_reject) {}
  KeyFacts(const KeyFacts&) = delete;
  KeyFacts& operator=(const KeyFacts&) = delete;
  ~KeyFacts();

  enum class Scanned { kDone, kNoMemory, kUnreadable };

  // Reads the file's sections, from the offset of the first section line to
  // the end; any facts from an earlier pass are dropped.
  [[nodiscard]] Scanned Scan(RegistryStream* stream, std::uint64_t sections, const KeyPath& probe);

  // About the probe's first components components.
  bool Exists(std::size_t components) const { return components <= deepest_existing_; }
  bool HasWow64Node(std::size_t components) const { return wow64_node_[components]; }
  // The number of components of the shortest prefix that is a link, or
  // kNoLink; its target (below HKEY_LOCAL_MACHINE), unless it leads
  // elsewhere or cannot be read (LinkReadable() false).
  std::size_t LinkAt() const { return link_at_; }
  bool LinkReadable() const { return link_readable_; }
  const KeyPath& LinkTarget() const { return link_target_; }

  RegistryKeyText* Values() { return &values_; }

 private:
  // Bytes of the body of a section of the probe's first components
  // components, and the end of that body.
  bool TakeBody(const char* bytes, const char* bytes_end, std::size_t components,
                const KeyPath& probe);
  void EndBody(std::size_t components);
  void ReadLink(const char* body, const char* body_end, std::size_t components);

  bool quick_reject_;
  bool* wow64_node_ = nullptr;  // Components() + 1 of them
  PlainProbe plain_;
  std::size_t deepest_existing_ = 0;
  std::size_t link_at_ = kNoLink;
  bool link_readable_ = false;
  KeyPath link_target_;
  RegistryKeyText values_;
  RegistryKeyText link_body_;  // the body of a section that may be a link
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_FACTS_H
