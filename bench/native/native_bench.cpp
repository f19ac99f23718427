// Times CreateStats(1), the walk and FreeStats of several builds of the native
// library side by side on one Wine prefix, against one sequential read of the
// prefix's system.reg, which every lookup has to scan; and prints, from one
// call of each in a process of its own, the call's peak memory growth and how
// many times it read the file's size.
// Usage: native_bench [--rounds N] [--touch] PREFIX TITLE LABEL=LIBRARY...
// The first library is the one the others are compared with. --touch stamps
// system.reg with the time now before each call (outside the timing), so the
// call meets a file that has just changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  CreateStatsFunction create = nullptr;
  GetNextStatsItemFunction next = nullptr;
  FreeStatsFunction free = nullptr;
};

// Each build is loaded privately (RTLD_LOCAL), so that builds exporting the
// same names each keep their own.
bool Load(const std::string& argument, Build* build) {
  std::size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    return false;
  }
  build->label = argument.substr(0, equals);
  void* library = dlopen(argument.substr(equals + 1).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "native_bench: %s\n", dlerror());
    return false;
  }
  build->create = reinterpret_cast<CreateStatsFunction>(dlsym(library, "CreateStats"));
  build->next = reinterpret_cast<GetNextStatsItemFunction>(dlsym(library, "GetNextStatsItem"));
  build->free = reinterpret_cast<FreeStatsFunction>(dlsym(library, "FreeStats"));
  return build->create != nullptr && build->next != nullptr && build->free != nullptr;
}

// The items of one call, or -1 when it made no set.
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

// Reads the file to its end; counts the lines that open a section if asked.
bool ReadWholeFile(const std::string& path, std::size_t* bytes, long* sections = nullptr) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  static char buffer[1 << 16];
  *bytes = 0;
  char last = '\n';
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    if (sections != nullptr) {
      for (ssize_t i = 0; i < got; ++i) {
        *sections += last == '\n' && buffer[i] == '[';
        last = buffer[i];
      }
    }
    *bytes += static_cast<std::size_t>(got);
  }
  close(fd);
  return true;
}

// A figure of /proc/self/status (kB) or /proc/self/io (bytes).
long long ProcField(const char* file, const char* field) {
  FILE* stream = std::fopen(file, "r");
  if (stream == nullptr) {
    return -1;
  }
  char line[256];
  long long value = -1;
  std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, stream) != nullptr) {
    if (std::strncmp(line, field, length) == 0) {
      value = std::atoll(line + length);
      break;
    }
  }
  std::fclose(stream);
  return value;
}

struct OneCall {
  double peak_growth_mib = -1;
  long long bytes_read = -1;
};

// One call in a child process, which starts with the parent's memory and
// its peak reset: how far the peak rose above what the process held, and
// what the call read.
OneCall MeasureOneCall(const Build& build) {
  int pipe_ends[2];
  OneCall result;
  if (pipe(pipe_ends) != 0) {
    return result;
  }
  pid_t child = fork();
  if (child == 0) {
    int clear = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (clear >= 0) {
      (void)!write(clear, "5", 1);  // resets the peak to the size now
      close(clear);
    }
    long long rss_before = ProcField("/proc/self/status", "VmRSS:");
    long long read_before = ProcField("/proc/self/io", "rchar:");
    CollectOnce(build);
    long long read_after = ProcField("/proc/self/io", "rchar:");
    long long peak = ProcField("/proc/self/status", "VmHWM:");
    OneCall call{static_cast<double>(peak - rss_before) / 1024.0, read_after - read_before};
    (void)!write(pipe_ends[1], &call, sizeof call);
    _exit(0);
  }
  close(pipe_ends[1]);
  if (read(pipe_ends[0], &result, sizeof result) != sizeof result) {
    result = OneCall{};
  }
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  return result;
}

struct Spread {
  double median, low_quartile, high_quartile;
};

Spread Quartiles(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t last = values.size() - 1;
  return {values[last / 2], values[last / 4], values[last - last / 4]};
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 31;
  bool touch = false;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--rounds") == 0 && arg + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++arg]));
    } else if (std::strcmp(argv[arg], "--touch") == 0) {
      touch = true;
    } else {
      break;
    }
  }
  if (argc - arg < 3) {
    std::fprintf(stderr,
                 "usage: native_bench [--rounds N] [--touch] PREFIX TITLE LABEL=LIBRARY...\n");
    return 64;
  }
  const std::string prefix = argv[arg];
  const char* title = argv[arg + 1];
  setenv("WINEPREFIX", prefix.c_str(), 1);
  const std::string registry = prefix + "/system.reg";
  std::vector<Build> builds;
  for (int i = arg + 2; i < argc; ++i) {
    Build build;
    if (!Load(argv[i], &build)) {
      std::fprintf(stderr, "native_bench: %s is no build of the library\n", argv[i]);
      return 1;
    }
    builds.push_back(build);
  }
  std::size_t bytes = 0;
  long sections = 0;
  if (!ReadWholeFile(registry, &bytes, &sections)) {
    std::fprintf(stderr, "native_bench: cannot read %s\n", registry.c_str());
    return 1;
  }
  auto stamp_now = [&] {
    if (touch) {
      utimensat(AT_FDCWD, registry.c_str(), nullptr, 0);
    }
  };

  // The memory figures come first, from processes that have made no call.
  std::vector<OneCall> one_calls;
  std::vector<int> items;
  for (const Build& build : builds) {
    stamp_now();
    one_calls.push_back(MeasureOneCall(build));
    stamp_now();
    items.push_back(CollectOnce(build));
  }

  // Each round runs every build and the plain read once, each round starting
  // one further along, so that all see the same machine load and none is
  // always first or always after the same one.
  const std::size_t count = builds.size() + 1;
  std::vector<std::vector<double>> times(count);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t step = 0; step < count; ++step) {
      std::size_t which = (static_cast<std::size_t>(round) + step) % count;
      if (which != 0) {
        stamp_now();
      }
      Clock::time_point start = Clock::now();
      if (which == 0) {
        ReadWholeFile(registry, &bytes);
      } else {
        CollectOnce(builds[which - 1]);
      }
      times[which].push_back(std::chrono::duration<double>(Clock::now() - start).count() * 1e6);
    }
  }

  std::printf("%s: system.reg %.2f MB, %ld sections%s; median of %d rounds [quartiles]\n", title,
              static_cast<double>(bytes) / 1e6, sections,
              touch ? ", stamped now before each call" : "", rounds);
  Spread read = Quartiles(times[0]);
  std::printf("  %-22s %10.0f us [%.0f-%.0f]\n", "one read() of the file", read.median,
              read.low_quartile, read.high_quartile);
  double first = Quartiles(times[1]).median;
  for (std::size_t i = 0; i < builds.size(); ++i) {
    Spread call = Quartiles(times[i + 1]);
    std::printf(
        "  %-22s %10.0f us [%.0f-%.0f]  %6.1fx read  %5.2fx %s  peak +%.2f MiB  reads %.2fx  "
        "items %d\n",
        builds[i].label.c_str(), call.median, call.low_quartile, call.high_quartile,
        call.median / read.median, call.median / first, builds[0].label.c_str(),
        one_calls[i].peak_growth_mib,
        static_cast<double>(one_calls[i].bytes_read) / static_cast<double>(bytes), items[i]);
  }
  return 0;
}
