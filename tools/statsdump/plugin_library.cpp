// Resolving the exports, the same on every platform.
#include <cstring>
#include <vector>

#include "plugin_library.h"

namespace statsdump {
namespace {

// The platform hands out an untyped address; copying its bits is the
// portable way to turn it into a function pointer.
template <typename Function>
Function FindExport(void* handle, const char* name) {
  void* address = FindLibrarySymbol(handle, name);
  Function function = nullptr;
  static_assert(sizeof(function) == sizeof(address));
  std::memcpy(&function, &address, sizeof(function));
  return function;
}

}  // namespace

bool OpenPluginLibrary(const NativeString& path, PluginLibrary& library, std::string& problem) {
  library.handle = LoadLibraryFile(path, problem);
  if (library.handle == nullptr) {
    return false;
  }
  library.create_stats = FindExport<CreateStatsFunction>(library.handle, "CreateStats");
  library.get_next_stats_item =
      FindExport<GetNextStatsItemFunction>(library.handle, "GetNextStatsItem");
  library.free_stats = FindExport<FreeStatsFunction>(library.handle, "FreeStats");
  problem = DescribeMissingExports(library);
  if (!problem.empty()) {
    ClosePluginLibrary(library);
    return false;
  }
  return true;
}

void ClosePluginLibrary(PluginLibrary& library) {
  if (library.handle != nullptr) {
    UnloadLibraryFile(library.handle);
  }
  library = PluginLibrary{};
}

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
