// The collection behind a set of mode 1: the product's data folder from the
// machine-wide registry, and one setting from the product's INI file there.
#ifndef INSTALLSTATS_COLLECT_COLLECT_STATS_H
#define INSTALLSTATS_COLLECT_COLLECT_STATS_H

#include "collect/stats_entry_list.h"
#include "platform/platform.h"

namespace installstats {

// What the collector appends to the data folder to name the INI file it
// reads.
inline constexpr char16_t kIniFileName[] = u"\\quelt5.ini";

// Empties list, then appends what it finds: the entry "TestID" when the
// product's registry value names a data folder, nothing when it does not.
// True when the collection completed, whether or not it found anything;
// false on lack of memory, and the caller then discards the list.
[[nodiscard]] bool CollectStats(StatsEntryList& list);

// The same through the given operations; CollectStats(list) passes
// platform::kPlatformOperations.
[[nodiscard]] bool CollectStats(StatsEntryList& list, const platform::Operations& operations);

}  // namespace installstats

#endif  // INSTALLSTATS_COLLECT_COLLECT_STATS_H
