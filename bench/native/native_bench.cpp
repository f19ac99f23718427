// Times CreateStats(1), the walk and FreeStats of native builds of the
// library side by side on one Wine prefix, against one sequential read of
// the prefix's system.reg, which the lookup has to scan. Each round runs
// every build once, in an order that turns from round to round, so that all
// see the same machine load; the medians are printed, with each build's
// ratio to the read and to the first build named.
// With BENCH_TOUCH=1 in the environment, system.reg is touched before each
// timed call, as a file another process changed just before the call.
// Usage: native_bench PREFIX ROUNDS LABEL=LIBRARY...
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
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

struct Build {
  std::string label;
  decltype(&CreateStats) create;
  decltype(&GetNextStatsItem) next;
  decltype(&FreeStats) free;
  std::vector<double> times;
};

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

int CollectOnce(const Build& build) {
  Stats* stats = build.create(1);
  if (stats == nullptr) {
    return -1;
  }
  int items = 0;
  StatsItem item;
  while (build.next(stats, &item)) {
    ++items;
  }
  build.free(stats);
  return items;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A time in the unit that keeps it readable.
std::string Shown(double seconds) {
  char text[32];
  if (seconds < 0.01) {
    std::snprintf(text, sizeof text, "%.0f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: native_bench PREFIX ROUNDS LABEL=LIBRARY...\n");
    return 64;
  }
  const std::string prefix = argv[1];
  const int rounds = std::atoi(argv[2]);
  setenv("WINEPREFIX", prefix.c_str(), 1);
  const std::string registry = prefix + "/system.reg";

  std::vector<Build> builds;
  for (int i = 3; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (equals == nullptr) {
      std::fprintf(stderr, "native_bench: %s is not LABEL=LIBRARY\n", argv[i]);
      return 64;
    }
    void* library = dlopen(equals + 1, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      std::fprintf(stderr, "native_bench: %s\n", dlerror());
      return 1;
    }
    Build build{std::string(argv[i], static_cast<std::size_t>(equals - argv[i])),
                reinterpret_cast<decltype(&CreateStats)>(dlsym(library, "CreateStats")),
                reinterpret_cast<decltype(&GetNextStatsItem)>(dlsym(library, "GetNextStatsItem")),
                reinterpret_cast<decltype(&FreeStats)>(dlsym(library, "FreeStats")),
                {}};
    if (build.create == nullptr || build.next == nullptr || build.free == nullptr) {
      std::fprintf(stderr, "native_bench: %s lacks the exports\n", equals + 1);
      return 1;
    }
    builds.push_back(build);
  }

  std::size_t bytes = 0;
  if (!ReadWholeFile(registry, &bytes)) {
    std::fprintf(stderr, "native_bench: %s cannot be read\n", registry.c_str());
    return 1;
  }
  for (const Build& build : builds) {
    if (CollectOnce(build) != 1) {
      std::fprintf(stderr, "native_bench: %s finds no sample installation in %s\n",
                   build.label.c_str(), prefix.c_str());
      return 1;
    }
  }

  const char* touch = std::getenv("BENCH_TOUCH");
  const bool touching = touch != nullptr && std::strcmp(touch, "1") == 0;
  std::vector<double> read_times;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn <= builds.size(); ++turn) {
      std::size_t which = (turn + static_cast<std::size_t>(round)) % (builds.size() + 1);
      if (touching) {
        utimensat(AT_FDCWD, registry.c_str(), nullptr, 0);
      }
      Clock::time_point start = Clock::now();
      if (which == builds.size()) {
        ReadWholeFile(registry, &bytes);
        read_times.push_back(Seconds(Clock::now() - start));
      } else {
        CollectOnce(builds[which]);
        builds[which].times.push_back(Seconds(Clock::now() - start));
      }
    }
  }
  double read = Median(read_times);
  double first = Median(builds[0].times);
  std::printf("  system.reg %.1f MB, one read %s:", static_cast<double>(bytes) / 1e6,
              Shown(read).c_str());
  for (const Build& build : builds) {
    double time = Median(build.times);
    std::printf("  %s %s (%.1fx the read, %.2fx %s)", build.label.c_str(), Shown(time).c_str(),
                time / read, time / first, builds[0].label.c_str());
  }
  std::printf("\n");
  return 0;
}
