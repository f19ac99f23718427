// Fuzzes the registry file parser: the input is a system.reg text, and its
// first line, if it starts with '>', names the key and value to look up
// ("KEY|VALUE", UTF-8 bytes widened unit by unit); otherwise the product's
// key and value are looked up. Every result must come back without a fault,
// a query must keep to the buffer it is given, and reading the file in
// small pieces (their size taken from the input), with or without passing
// over section lines on their plain bytes, must find the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_file.h"
#include "platform/wine_prefix/registry/registry_key_text.h"
#include "platform/wine_prefix/registry/registry_value.h"

namespace {

namespace wine_prefix = installstats::wine_prefix;
namespace platform = installstats::platform;

std::vector<char16_t> Widen(const std::uint8_t* bytes, std::size_t count) {
  std::vector<char16_t> units(bytes, bytes + count);
  units.push_back(0);
  return units;
}

void Query(const wine_prefix::RegistryKeyText& values, const char16_t* name,
           std::uint32_t buffer_size) {
  // Guard bytes on both sides are checked by AddressSanitizer: the buffer is
  // exactly buffer_size bytes of its own allocation.
  std::vector<std::uint8_t> buffer(buffer_size);
  std::uint32_t type = 0;
  std::uint32_t size = buffer_size;
  platform::Status status = wine_prefix::QueryRegistryValue(values.Bytes(), values.Size(), name,
                                                            &type, buffer.data(), &size);
  if (status == platform::kSuccess && size > buffer_size) {
    __builtin_trap();
  }
  if (status == platform::kMoreData && size <= buffer_size) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";
  static constexpr char16_t kFolderValue[] = u"DataFolder";
  std::vector<char16_t> key(std::begin(kProductKey), std::end(kProductKey));
  std::vector<char16_t> value(std::begin(kFolderValue), std::end(kFolderValue));
  const std::uint8_t* text = data;
  std::size_t text_size = size;
  if (size > 0 && data[0] == '>') {
    const auto* newline = static_cast<const std::uint8_t*>(std::memchr(data, '\n', size));
    std::size_t line = newline != nullptr ? static_cast<std::size_t>(newline - data) : size;
    const auto* bar = static_cast<const std::uint8_t*>(std::memchr(data + 1, '|', line - 1));
    std::size_t key_end = bar != nullptr ? static_cast<std::size_t>(bar - data) : line;
    key = Widen(data + 1, key_end - 1);
    value = bar != nullptr ? Widen(bar + 1, line - key_end - 1) : Widen(data, 0);
    text = newline != nullptr ? newline + 1 : data + size;
    text_size = size - static_cast<std::size_t>(text - data);
  }
  // The text in an allocation of its own size, so that reading past it shows.
  std::vector<char> file(text, text + text_size);
  wine_prefix::RegistryKeyText values;
  wine_prefix::KeySearch found =
      wine_prefix::FindMachineKey(file.data(), file.size(), key.data(), &values);
  wine_prefix::RegistryKeyText pieces;
  std::size_t chunk = 1 + (size != 0 ? data[size - 1] % 13 : 0);
  bool quick_reject = size == 0 || (data[size - 1] & 0x80) == 0;
  if (wine_prefix::FindMachineKey(file.data(), file.size(), key.data(), &pieces, chunk,
                                  quick_reject) != found) {
    __builtin_trap();
  }
  if (pieces.Size() != values.Size() ||
      (values.Size() != 0 && std::memcmp(pieces.Bytes(), values.Bytes(), values.Size()) != 0)) {
    __builtin_trap();
  }
  if (found == wine_prefix::KeySearch::kFound) {
    Query(values, value.data(), 1040);
    Query(values, value.data(), 3);
    Query(values, value.data(), 0);
  }
  return 0;
}
