#include "collect/collect_stats.h"

#include <cstdint>
#include <utility>

#include "collect/utf16_text.h"
#include "platform/platform.h"

namespace installstats {
namespace {

constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";
constexpr char16_t kDataFolderValue[] = u"DataFolder";
constexpr char16_t kIniSection[] = u"Common";
constexpr char16_t kIniKey[] = u"CompatibleInstall";
constexpr char16_t kEntryName[] = u"TestID";

// One buffer serves both reads: the registry data, then the INI text.
constexpr std::uint32_t kBufferUnits = 520;

template <std::size_t N>
constexpr std::size_t LengthOf(const char16_t (&)[N]) {
  return N - 1;
}

// Reads the product's INI setting from the file at path into buffer and
// appends it to list as the entry "TestID". False on lack of memory.
bool AppendIniEntry(const platform::Operations& operations, const Utf16Text& path,
                    char16_t (&buffer)[kBufferUnits], StatsEntryList& list) {
  operations.read_profile_string(kIniSection, kIniKey, u"", buffer, kBufferUnits, path.CStr());

  StatsEntry entry;
  if (!entry.name.Append(kEntryName, LengthOf(kEntryName)) ||
      !entry.value.Append(buffer, LengthUpToNul(buffer, kBufferUnits - 1))) {
    return false;
  }
  return list.Append(std::move(entry));
}

}  // namespace

bool CollectStats(StatsEntryList& list) {
  return CollectStats(list, platform::kPlatformOperations);
}

bool CollectStats(StatsEntryList& list, const platform::Operations& operations) {
  list.Clear();

  platform::RegistryKey key = nullptr;
  platform::Status opened = operations.open_machine_key(kProductKey, &key);
  // Lack of memory, or a registry that cannot be read, fails the collection
  // instead of reporting the product as not installed.
  if (opened != platform::kSuccess) {
    return !platform::IsFailureOfTheRegistry(opened);
  }

  char16_t buffer[kBufferUnits];
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(buffer);
  platform::Status status = operations.query_key_value(
      key, kDataFolderValue, &type, reinterpret_cast<std::uint8_t*>(buffer), &size);
  if (status != platform::kSuccess || type != platform::kTypeString) {
    operations.close_machine_key(key);
    return !platform::IsFailureOfTheRegistry(status);
  }

  // The data need not end in a terminator, and may hold more than one: the
  // folder is every whole unit stored, up to the first NUL among them.
  std::size_t stored_units = (size < sizeof(buffer) ? size : sizeof(buffer)) / sizeof(char16_t);
  std::size_t folder_length = LengthUpToNul(buffer, stored_units);

  Utf16Text path;
  bool completed = path.Append(buffer, folder_length) &&
                   path.Append(kIniFileName, LengthOf(kIniFileName)) &&
                   AppendIniEntry(operations, path, buffer, list);
  operations.close_machine_key(key);
  return completed;
}

}  // namespace installstats
