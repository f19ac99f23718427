// The value lines of one registry key, copied out of the registry file so
// that the file need not stay open while the key does.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_TEXT_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_TEXT_H

#include <cstddef>

namespace installstats::wine_prefix {

class RegistryKeyText {
 public:
  RegistryKeyText() = default;
  RegistryKeyText(const RegistryKeyText&) = delete;
  RegistryKeyText& operator=(const RegistryKeyText&) = delete;
  ~RegistryKeyText();

  // Appends count bytes; false on lack of memory, and the text is unchanged.
  [[nodiscard]] bool Append(const char* bytes, std::size_t count);
  // Drops the bytes, keeping the memory.
  void Clear() { size_ = 0; }
  // Hands the bytes over to the caller, who releases them with
  // ReleaseMemory; the text is empty afterwards.
  char* Release();

  const char* Bytes() const { return bytes_; }
  std::size_t Size() const { return size_; }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_REGISTRY_KEY_TEXT_H
