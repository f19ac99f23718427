// Loading with dlopen/dlsym.
#include <dlfcn.h>

#include <cstring>

#include "plugin_library.h"

namespace statsdump {
namespace {

// dlsym hands out an object pointer; copying its bits is the portable way
// to turn it into a function pointer.
template <typename Function>
Function FindExport(void* handle, const char* name) {
  void* address = dlsym(handle, name);
  Function function = nullptr;
  static_assert(sizeof(function) == sizeof(address));
  std::memcpy(&function, &address, sizeof(function));
  return function;
}

}  // namespace

bool OpenPluginLibrary(const NativeString& path, PluginLibrary& library, std::string& problem) {
  // Without a slash dlopen would search the library path instead.
  const NativeString file = path.find('/') == NativeString::npos ? "./" + path : path;
  library.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) {
    const char* reason = dlerror();
    problem = std::string("cannot be loaded: ") + (reason != nullptr ? reason : "unknown error");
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
    dlclose(library.handle);
  }
  library = PluginLibrary{};
}

}  // namespace statsdump
