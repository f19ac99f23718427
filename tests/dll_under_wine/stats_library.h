// The DLL as a host sees it: loaded at run time by path, its three exports
// called through the header's function-pointer types.
#ifndef INSTALLSTATS_TESTS_DLL_UNDER_WINE_STATS_LIBRARY_H
#define INSTALLSTATS_TESTS_DLL_UNDER_WINE_STATS_LIBRARY_H

#include <windows.h>

#include <string>

#include "installstats.h"

namespace wine_test {

class StatsLibrary {
 public:
  // Loads the DLL at path; Loaded() tells whether that and finding all three
  // exports succeeded, Error() what went wrong otherwise.
  explicit StatsLibrary(const std::wstring& path);
  ~StatsLibrary();
  StatsLibrary(const StatsLibrary&) = delete;
  StatsLibrary& operator=(const StatsLibrary&) = delete;

  bool Loaded() const { return create != nullptr && get_next != nullptr && free != nullptr; }
  const std::string& Error() const { return error_; }

  CreateStatsFunction create = nullptr;
  GetNextStatsItemFunction get_next = nullptr;
  FreeStatsFunction free = nullptr;

 private:
  HMODULE module_ = nullptr;
  std::string error_;
};

}  // namespace wine_test

#endif  // INSTALLSTATS_TESTS_DLL_UNDER_WINE_STATS_LIBRARY_H
