#include "stats_library.h"

namespace wine_test {
namespace {

template <typename Function>
Function FindExport(HMODULE module, const char* name, std::string& error) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    error += std::string(error.empty() ? "" : "; ") + "no export " + name;
    return nullptr;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace

StatsLibrary::StatsLibrary(const std::wstring& path) {
  module_ = LoadLibraryW(path.c_str());
  if (module_ == nullptr) {
    error_ = "LoadLibraryW failed with error " + std::to_string(GetLastError());
    return;
  }
  create = FindExport<CreateStatsFunction>(module_, "CreateStats", error_);
  get_next = FindExport<GetNextStatsItemFunction>(module_, "GetNextStatsItem", error_);
  free = FindExport<FreeStatsFunction>(module_, "FreeStats", error_);
}

StatsLibrary::~StatsLibrary() {
  if (module_ != nullptr) {
    FreeLibrary(module_);
  }
}

}  // namespace wine_test
