// Fuzzes the registry file parser: the input is a system.reg text, and its
// first line, if it starts with '>', names the key and value to look up
// ("KEY|VALUE", UTF-8 bytes widened unit by unit); otherwise the product's
// key and value are looked up. Every result must come back without a fault,
// a query must keep to the buffer it is given, and reading the file in
// small pieces (their size taken from the input) must find the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_key_value.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_lookup.h"
#include "registry_test_bytes.h"

namespace {

namespace wine_prefix = installstats::wine_prefix;
namespace platform = installstats::platform;

std::vector<char16_t> Widen(const std::uint8_t* bytes, std::size_t count) {
  std::vector<char16_t> units(bytes, bytes + count);
  units.push_back(0);
  return units;
}

struct Result {
  wine_prefix::RegistryResult status = wine_prefix::RegistryResult::kAbsent;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  std::vector<std::uint8_t> data;
};

Result Query(wine_prefix::LineReader* file, const wine_prefix::FoundKey& key, const char16_t* name,
             std::uint32_t buffer_size) {
  // Guard bytes on both sides are checked by AddressSanitizer: the buffer is
  // exactly buffer_size bytes of its own allocation.
  std::vector<std::uint8_t> buffer(buffer_size);
  Result result;
  result.size = buffer_size;
  result.status =
      wine_prefix::ReadKeyValue(file, key, name, &result.type, buffer.data(), &result.size);
  if (result.status == wine_prefix::RegistryResult::kFound && result.size > buffer_size) {
    __builtin_trap();
  }
  if (result.status == wine_prefix::RegistryResult::kMoreData && result.size <= buffer_size) {
    __builtin_trap();
  }
  if (result.status == wine_prefix::RegistryResult::kFound) {
    result.data.assign(buffer.begin(), buffer.begin() + result.size);
  }
  return result;
}

bool Same(const Result& a, const Result& b) {
  return a.status == b.status && a.type == b.type && a.size == b.size && a.data == b.data;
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
  std::vector<char> bytes(text, text + text_size);
  RegistryTestBytes whole_bytes(bytes.data(), bytes.size());
  wine_prefix::LineReader whole(&whole_bytes);
  wine_prefix::FoundKey found;
  wine_prefix::RegistryResult search =
      wine_prefix::FindMachineKey(&whole, key.data(), true, &found);
  RegistryTestBytes piece_bytes(bytes.data(), bytes.size(),
                                1 + (size != 0 ? data[size - 1] % 13 : 0));
  wine_prefix::LineReader pieces(&piece_bytes);
  wine_prefix::FoundKey found_in_pieces;
  if (wine_prefix::FindMachineKey(&pieces, key.data(), true, &found_in_pieces) != search) {
    __builtin_trap();
  }
  if (search == wine_prefix::RegistryResult::kFound) {
    for (std::uint32_t buffer_size : {1040u, 3u, 0u}) {
      if (!Same(Query(&whole, found, value.data(), buffer_size),
                Query(&pieces, found_in_pieces, value.data(), buffer_size))) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
