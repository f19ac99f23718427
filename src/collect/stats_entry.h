// One collected statistic.
#ifndef INSTALLSTATS_COLLECT_STATS_ENTRY_H
#define INSTALLSTATS_COLLECT_STATS_ENTRY_H

#include "collect/utf16_text.h"

namespace installstats {

struct StatsEntry {
  Utf16Text name;
  Utf16Text value;
};

}  // namespace installstats

#endif  // INSTALLSTATS_COLLECT_STATS_ENTRY_H
