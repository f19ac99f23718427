// The two boolean exports as a host calls them that declares their results
// as a 32-bit integer (a BOOL, many FFI layers): it reads the whole result
// register, which must hold exactly 1 or 0.
#ifndef INSTALLSTATS_TESTS_CORE_WHOLE_REGISTER_H
#define INSTALLSTATS_TESTS_CORE_WHOLE_REGISTER_H

#include <cstdint>

struct Stats;
struct StatsItem;

namespace whole_register {

std::int32_t GetNextStatsItem(Stats* stats, StatsItem* item);
std::int32_t FreeStats(Stats* stats);

}  // namespace whole_register

#endif  // INSTALLSTATS_TESTS_CORE_WHOLE_REGISTER_H
