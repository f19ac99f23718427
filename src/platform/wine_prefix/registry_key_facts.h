// What one pass over a registry file's sections says about the keys along
// one path (the probe): for each of its first components, whether that key
// exists and whether it has a Wow6432Node subkey; the shortest of them that
// is a link, and where it leads; and the value lines of the whole path.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_FACTS_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_FACTS_H

#include <cstddef>
#include <cstdint>

#include "platform/wine_prefix/registry_key_path.h"
#include "platform/wine_prefix/registry_key_text.h"

namespace installstats::wine_prefix {

class KeyFacts {
 public:
  static constexpr std::size_t kNoLink = SIZE_MAX;

  KeyFacts() = default;
  KeyFacts(const KeyFacts&) = delete;
  KeyFacts& operator=(const KeyFacts&) = delete;
  ~KeyFacts();

  // Reads the sections from sections (the first section line) to end; any
  // facts from an earlier pass are dropped. False on lack of memory.
  [[nodiscard]] bool Scan(const char* text, const char* sections, const char* end,
                          const KeyPath& probe);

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
  struct Placement;
  Placement Place(const char* at, const char* end, const KeyPath& probe) const;
  bool NoNews(std::size_t common, bool wow64_node) const;
  // A section of the probe's first components components spans body.
  bool TakeBody(const char* body, const char* body_end, std::size_t components,
                const KeyPath& probe);
  void ReadLink(const char* body, const char* body_end, std::size_t components);

  bool* wow64_node_ = nullptr;  // Components() + 1 of them
  std::size_t deepest_existing_ = 0;
  std::size_t link_at_ = kNoLink;
  bool link_readable_ = false;
  KeyPath link_target_;
  RegistryKeyText values_;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_FACTS_H
