// Measures what the library costs over the platform calls it makes: one
// CreateStats(1), the walk and FreeStats, against the bare sequence of
// RegOpenKeyW (on x64 RegOpenKeyExW in the 32-bit view), RegQueryValueExW,
// GetPrivateProfileStringW and RegCloseKey with the same arguments, as the
// DLL makes them. Both run in this process, in alternating rounds,
// and the per-call medians over the rounds are compared.
//
// Usage: bench DLL [ROUNDS [CALLS_PER_ROUND]]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installstats.h"
#include "sample_installation.h"

namespace bench {
namespace {

struct Exports {
  CreateStatsFunction create;
  GetNextStatsItemFunction get_next;
  FreeStatsFunction free;
};

// Keeps the measured work from being optimised away.
volatile unsigned sink = 0;

void RunLibrary(const Exports& exports) {
  Stats* set = exports.create(1);
  StatsItem item;
  while (exports.get_next(set, &item)) {
    sink = sink + item.value[0];
  }
  exports.free(set);
}

void RunPlatform(const std::wstring& ini_path) {
  wchar_t buffer[520];
  HKEY key = nullptr;
#if defined(_WIN64)
  LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key);
#else
  LSTATUS opened = RegOpenKeyW(HKEY_LOCAL_MACHINE, kProductKey, &key);
#endif
  if (opened != ERROR_SUCCESS) {
    return;
  }
  DWORD type = 0;
  DWORD size = sizeof(buffer);
  RegQueryValueExW(key, kDataFolderValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  GetPrivateProfileStringW(L"Common", L"CompatibleInstall", L"", buffer, 520, ini_path.c_str());
  RegCloseKey(key);
  sink = sink + buffer[0];
}

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Microseconds per call of run, over calls calls.
template <typename Run>
double MicrosecondsPerCall(int calls, Run run) {
  double start = Now();
  for (int i = 0; i < calls; ++i) {
    run();
  }
  return (Now() - start) * 1e6 / calls;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The item that the library reports, to be sure that it measures a real run.
std::wstring ReportedValue(const Exports& exports) {
  Stats* set = exports.create(1);
  StatsItem item{};
  std::wstring value = set != nullptr && exports.get_next(set, &item) && item.value != nullptr
                           ? item.value
                           : L"<none>";
  exports.free(set);
  return value;
}

}  // namespace
}  // namespace bench

int wmain(int argc, wchar_t** argv) {
  using namespace bench;
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: bench DLL [ROUNDS [CALLS_PER_ROUND]]\n");
    return 64;
  }
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 101;
  const int calls = argc > 3 ? std::max(1, _wtoi(argv[3])) : 100;

  std::wstring ini_path = EnsureSampleInstallation();
  if (ini_path.empty()) {
    std::fprintf(stderr, "bench: cannot write the sample installation\n");
    return 1;
  }
  HMODULE module = LoadLibraryW(argv[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "bench: cannot load %ls\n", argv[1]);
    return 2;
  }
  Exports exports{reinterpret_cast<CreateStatsFunction>(
                      reinterpret_cast<void*>(GetProcAddress(module, "CreateStats"))),
                  reinterpret_cast<GetNextStatsItemFunction>(
                      reinterpret_cast<void*>(GetProcAddress(module, "GetNextStatsItem"))),
                  reinterpret_cast<FreeStatsFunction>(
                      reinterpret_cast<void*>(GetProcAddress(module, "FreeStats")))};
  if (exports.create == nullptr || exports.get_next == nullptr || exports.free == nullptr) {
    std::fprintf(stderr, "bench: %ls lacks an export\n", argv[1]);
    return 2;
  }
  std::printf("TestID=%ls, INI file %ls\n", ReportedValue(exports).c_str(), ini_path.c_str());

  auto library = [&] { RunLibrary(exports); };
  auto platform = [&] { RunPlatform(ini_path); };
  // One round of each, not counted, warms the caches of both. Many short
  // rounds, alternating which goes first, keep a burst of load elsewhere on
  // the machine from weighing on one side only.
  MicrosecondsPerCall(calls, library);
  MicrosecondsPerCall(calls, platform);

  std::vector<double> library_times;
  std::vector<double> platform_times;
  std::vector<double> round_ratios;
  for (int round = 0; round < rounds; ++round) {
    double library_time = 0;
    double platform_time = 0;
    if (round % 2 == 0) {
      library_time = MicrosecondsPerCall(calls, library);
      platform_time = MicrosecondsPerCall(calls, platform);
    } else {
      platform_time = MicrosecondsPerCall(calls, platform);
      library_time = MicrosecondsPerCall(calls, library);
    }
    library_times.push_back(library_time);
    platform_times.push_back(platform_time);
    round_ratios.push_back(library_time / platform_time);
  }

  double library_median = Median(library_times);
  double platform_median = Median(platform_times);
  std::printf("%d rounds of %d calls each\n", rounds, calls);
  std::printf("library  CreateStats(1) + walk + FreeStats: %8.2f us per call (median)\n",
              library_median);
  std::printf("platform four calls, same arguments:     %8.2f us per call (median)\n",
              platform_median);
  // Each round's two figures were taken side by side, so the median of the
  // rounds' ratios is the steadier estimate; the ratio of medians is shown too.
  std::printf("ratio library / platform: %.3f (median over rounds; target <= 1.02)\n",
              Median(round_ratios));
  std::printf("ratio of the medians:     %.3f\n", library_median / platform_median);
  FreeLibrary(module);
  return 0;
}
