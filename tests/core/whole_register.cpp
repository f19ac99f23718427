// Kept apart from installstats.h, whose declarations give the results as
// bool: here they are what such a host declares.
#include "whole_register.h"

extern "C" {
std::int32_t GetNextStatsItem(Stats* stats, StatsItem* item);
std::int32_t FreeStats(Stats* stats);
}

namespace whole_register {

std::int32_t GetNextStatsItem(Stats* stats, StatsItem* item) {
  return ::GetNextStatsItem(stats, item);
}

std::int32_t FreeStats(Stats* stats) {
  return ::FreeStats(stats);
}

}  // namespace whole_register
