#include "collect/stats_entry_list.h"

#include <cstdint>
#include <new>
#include <utility>

#include "memory/allocation.h"

namespace installstats {

StatsEntryList::~StatsEntryList() {
  Clear();
  ReleaseMemory(entries_);
}

bool StatsEntryList::Append(StatsEntry&& entry) {
  if (count_ == capacity_) {
    std::size_t capacity = capacity_ == 0 ? 1 : capacity_ * 2;
    if (capacity > SIZE_MAX / sizeof(StatsEntry)) {
      return false;
    }
    // Entries own their texts, so they move to the new storage one by one
    // rather than being copied bytewise by a realloc.
    auto* grown = static_cast<StatsEntry*>(AllocateMemory(capacity * sizeof(StatsEntry)));
    if (grown == nullptr) {
      return false;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      new (&grown[i]) StatsEntry(std::move(entries_[i]));
      entries_[i].~StatsEntry();
    }
    ReleaseMemory(entries_);
    entries_ = grown;
    capacity_ = capacity;
  }
  new (&entries_[count_]) StatsEntry(std::move(entry));
  ++count_;
  return true;
}

void StatsEntryList::Clear() {
  for (std::size_t i = 0; i < count_; ++i) {
    entries_[i].~StatsEntry();
  }
  count_ = 0;
}

}  // namespace installstats
