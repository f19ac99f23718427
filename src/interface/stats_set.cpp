// Building, walking and releasing a set: what the three exports do.
#include "interface/stats_set.h"

#include <cstdint>

#include "collect/collect_stats.h"
#include "collect/stats_entry_list.h"
#include "interface/set_operations.h"
#include "memory/allocation.h"

namespace installstats {
namespace {

// A separately allocated, NUL-terminated copy of text, or null on lack of memory.
StatsChar* CopyText(const Utf16Text& text) {
  auto* copy = static_cast<char16_t*>(AllocateMemory((text.Length() + 1) * sizeof(char16_t)));
  if (copy == nullptr) {
    return nullptr;
  }
  const char16_t* units = text.CStr();
  for (std::size_t i = 0; i < text.Length(); ++i) {
    copy[i] = units[i];
  }
  copy[text.Length()] = u'\0';
  return reinterpret_cast<StatsChar*>(copy);
}

// Fills item from entry; an item whose strings cannot be allocated gets two
// null pointers and stays in the set.
void FillItem(const StatsEntry& entry, StatsItem& item) {
  item.name = nullptr;
  item.value = nullptr;
  StatsChar* name = CopyText(entry.name);
  if (name == nullptr) {
    return;
  }
  StatsChar* value = CopyText(entry.value);
  if (value == nullptr) {
    ReleaseMemory(name);
    return;
  }
  item.name = name;
  item.value = value;
}

Stats* BuildSet(const StatsEntryList& list) {
  if (list.Size() > UINT32_MAX || list.Size() > SIZE_MAX / sizeof(StatsItem)) {
    return nullptr;
  }
  auto* stats = static_cast<Stats*>(AllocateMemory(sizeof(Stats)));
  if (stats == nullptr) {
    return nullptr;
  }
  stats->cursor = 0;
  stats->count = static_cast<std::uint32_t>(list.Size());
  stats->items = nullptr;
  if (stats->count == 0) {
    return stats;
  }
  stats->items = static_cast<StatsItem*>(AllocateMemory(stats->count * sizeof(StatsItem)));
  if (stats->items == nullptr) {
    ReleaseMemory(stats);
    return nullptr;
  }
  for (std::uint32_t i = 0; i < stats->count; ++i) {
    FillItem(list[i], stats->items[i]);
  }
  return stats;
}

}  // namespace

Stats* BuildStats(std::int32_t mode) {
  if (mode != 0 && mode != 1) {
    return nullptr;
  }
  StatsEntryList list;
  if (mode == 1 && !CollectStats(list)) {
    return nullptr;
  }
  return BuildSet(list);
}

bool HandOutNextItem(Stats* stats, StatsItem* item) {
  if (stats == nullptr || item == nullptr || stats->cursor >= stats->count ||
      stats->items == nullptr) {
    return false;
  }
  *item = stats->items[stats->cursor];
  ++stats->cursor;
  return true;
}

bool ReleaseStats(Stats* stats) {
  if (stats == nullptr) {
    return false;
  }
  if (stats->items != nullptr) {
    for (std::uint32_t i = 0; i < stats->count; ++i) {
      ReleaseMemory(const_cast<StatsChar*>(stats->items[i].name));
      ReleaseMemory(const_cast<StatsChar*>(stats->items[i].value));
    }
    ReleaseMemory(stats->items);
  }
  ReleaseMemory(stats);
  return true;
}

}  // namespace installstats
