// The set a plug-in reads, owned: built by CreateStats and released by
// FreeStats when the owner goes out of scope. The plug-ins reach the library
// only through its public interface, as any host does.
#ifndef INSTALLSTATS_PLUGINS_COMMON_OWNED_STATS_H
#define INSTALLSTATS_PLUGINS_COMMON_OWNED_STATS_H

#include <cstdint>

#include <installstats.h>

namespace installstats_plugin {

class OwnedStats {
 public:
  explicit OwnedStats(std::int32_t mode) : stats_(CreateStats(mode)) {}
  ~OwnedStats() { FreeStats(stats_); }  // nothing to do for a null set
  OwnedStats(const OwnedStats&) = delete;
  OwnedStats& operator=(const OwnedStats&) = delete;

  // False when CreateStats gave null: lack of memory.
  bool IsBuilt() const { return stats_ != nullptr; }

  // True when *item received the next item; false at the end, or for a set
  // that was not built.
  bool Next(StatsItem* item) { return GetNextStatsItem(stats_, item); }

 private:
  Stats* stats_;
};

}  // namespace installstats_plugin

#endif  // INSTALLSTATS_PLUGINS_COMMON_OWNED_STATS_H
