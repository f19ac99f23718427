// The set that CreateStats hands to the host: plain, separately allocated
// copies of the collected entries, walked by a cursor.
#ifndef INSTALLSTATS_INTERFACE_STATS_SET_H
#define INSTALLSTATS_INTERFACE_STATS_SET_H

#include <cstdint>

#include "installstats.h"

static_assert(sizeof(StatsChar) == sizeof(char16_t), "StatsChar is a 16-bit UTF-16 unit");

struct Stats {
  std::uint32_t cursor;  // next item to hand out; only grows
  std::uint32_t count;   // fixed when the set is built
  StatsItem* items;      // count items, or null when count is 0
};

#endif  // INSTALLSTATS_INTERFACE_STATS_SET_H
