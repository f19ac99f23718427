// A registry key's path below HKEY_LOCAL_MACHINE, folded for comparison
// (see name_case.h): its components joined by single backslashes.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_PATH_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_PATH_H

#include <cstddef>

#include "memory/growable_buffer.h"

namespace installstats::wine_prefix {

// The most units Wine takes in one component of a key's name: its loader
// creates no key with a longer one, and a lookup of one is refused.
constexpr std::size_t kLongestComponent = 256;

class KeyPath {
 public:
  KeyPath() = default;
  KeyPath(const KeyPath&) = delete;
  KeyPath& operator=(const KeyPath&) = delete;

  // Replaces the path with the first count units of text (NUL-free), where
  // runs of backslashes count as one and leading and trailing ones are
  // dropped. Each false result is lack of memory, and leaves the path as
  // it was.
  [[nodiscard]] bool Assign(const char16_t* text, std::size_t count);
  // Appends the components of text, as Assign reads them.
  [[nodiscard]] bool Append(const char16_t* text, std::size_t count);

  const char16_t* Units() const { return units_.Data(); }
  std::size_t Length() const { return units_.Size(); }
  std::size_t Components() const { return components_; }
  // Where component index begins, and its length.
  std::size_t ComponentStart(std::size_t index) const;
  std::size_t ComponentLength(std::size_t index) const;
  // Whether component index is name, which must be folded already.
  bool ComponentIs(std::size_t index, const char16_t* name) const;

 private:
  GrowableBuffer<char16_t> units_;
  std::size_t components_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_PATH_H
