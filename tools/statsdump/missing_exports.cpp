#include <vector>

#include "plugin_library.h"

namespace statsdump {

std::string DescribeMissingExports(const PluginLibrary& library) {
  std::vector<const char*> missing;
  if (library.create_stats == nullptr) {
    missing.push_back("CreateStats");
  }
  if (library.get_next_stats_item == nullptr) {
    missing.push_back("GetNextStatsItem");
  }
  if (library.free_stats == nullptr) {
    missing.push_back("FreeStats");
  }
  if (missing.empty()) {
    return "";
  }
  std::string description = missing.size() == 1 ? "lacks the export " : "lacks the exports ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    description += (i == 0 ? "" : ", ");
    description += missing[i];
  }
  return description;
}

}  // namespace statsdump
