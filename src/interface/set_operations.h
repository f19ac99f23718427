// What the three exports do, behind their C boundary (exports.cpp). Declared
// over the opaque types only, so that the boundary can call them without the
// public header's declarations of the exports in sight.
#ifndef INSTALLSTATS_INTERFACE_SET_OPERATIONS_H
#define INSTALLSTATS_INTERFACE_SET_OPERATIONS_H

#include <cstdint>

struct Stats;
struct StatsItem;

namespace installstats {

// CreateStats: a new set for mode, or null.
Stats* BuildStats(std::int32_t mode);

// GetNextStatsItem: true when *item received the next item.
bool HandOutNextItem(Stats* stats, StatsItem* item);

// FreeStats: true when a set was released.
bool ReleaseStats(Stats* stats);

}  // namespace installstats

#endif  // INSTALLSTATS_INTERFACE_SET_OPERATIONS_H
