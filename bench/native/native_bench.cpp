// Times the native CreateStats(1), the walk and FreeStats on a Wine prefix
// against one sequential read of the prefix's system.reg, which the lookup
// has to scan, and prints the ratio.
// Usage: native_bench PREFIX [ROUNDS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installstats.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

bool ReadWholeFile(const std::string& path, std::size_t* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  static char buffer[1 << 16];
  *bytes = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    *bytes += static_cast<std::size_t>(got);
  }
  close(fd);
  return true;
}

int CollectOnce() {
  Stats* stats = CreateStats(1);
  if (stats == nullptr) {
    return -1;
  }
  int items = 0;
  StatsItem item;
  while (GetNextStatsItem(stats, &item)) {
    ++items;
  }
  FreeStats(stats);
  return items;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: native_bench PREFIX [ROUNDS]\n");
    return 64;
  }
  const std::string prefix = argv[1];
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 31;
  setenv("WINEPREFIX", prefix.c_str(), 1);
  const std::string registry = prefix + "/system.reg";

  std::size_t bytes = 0;
  if (!ReadWholeFile(registry, &bytes) || CollectOnce() != 1) {
    std::fprintf(stderr, "native_bench: %s holds no sample installation\n", prefix.c_str());
    return 1;
  }

  // Rounds take each in turn, so that all see the same machine load.
  std::vector<double> collect_times;
  std::vector<double> read_times;
  auto timed = [](std::vector<double>* times, auto&& run) {
    Clock::time_point start = Clock::now();
    run();
    times->push_back(Seconds(Clock::now() - start));
  };
  for (int round = 0; round < rounds; ++round) {
    timed(&collect_times, [] { CollectOnce(); });
    timed(&read_times, [&] { ReadWholeFile(registry, &bytes); });
  }
  double collect = Median(collect_times);
  double read = Median(read_times);
  std::printf(
      "system.reg %.1f MB: CreateStats(1)+walk+FreeStats %.3f ms, sequential read %.3f ms, "
      "ratio %.2f\n",
      static_cast<double>(bytes) / 1e6, collect * 1e3, read * 1e3, collect / read);
  return 0;
}
