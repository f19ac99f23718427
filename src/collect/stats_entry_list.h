// The entries that one collection found, in the order found. It lives only
// during one CreateStats call and releases its entries itself.
#ifndef INSTALLSTATS_COLLECT_STATS_ENTRY_LIST_H
#define INSTALLSTATS_COLLECT_STATS_ENTRY_LIST_H

#include <cstddef>

#include "collect/stats_entry.h"

namespace installstats {

class StatsEntryList {
 public:
  StatsEntryList() = default;
  StatsEntryList(const StatsEntryList&) = delete;
  StatsEntryList& operator=(const StatsEntryList&) = delete;
  ~StatsEntryList();

  // Moves entry to the end of the list. False on lack of memory; the list and
  // the entry are then unchanged.
  [[nodiscard]] bool Append(StatsEntry&& entry);

  // Destroys every entry; the list keeps its storage.
  void Clear();

  std::size_t Size() const { return count_; }
  const StatsEntry& operator[](std::size_t index) const { return entries_[index]; }

 private:
  StatsEntry* entries_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace installstats

#endif  // INSTALLSTATS_COLLECT_STATS_ENTRY_LIST_H
