// Times the native CreateStats(1), the walk and FreeStats on a Wine prefix
// against one sequential read of the prefix's system.reg, which the lookup
// has to scan, and prints the ratio. Two reads that do nothing but find the
// lines the lookup stops at are timed too, as a floor for any one pass:
// glibc's memchr for '[', and the pass's own search for '[' and "#l".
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
#include "platform/wine_prefix/registry/registry_byte_scan.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// What a read of the file does with each piece it reads.
enum class Look { kNothing, kSectionLines, kSectionLinesAndMarks };

// Line starts in [at, end) that are '[' (or, with marks, "#l"). A line cut
// by a piece's end is missed; a floor need not count every one.
std::size_t CountLineStarts(const char* at, const char* end, Look look) {
  std::size_t count = 0;
  for (const char* start = at; at < end; ++at) {
    if (look == Look::kSectionLines) {
      at = static_cast<const char*>(std::memchr(at, '[', static_cast<std::size_t>(end - at)));
      if (at == nullptr) {
        break;
      }
    } else {
      at = installstats::wine_prefix::FindByteOrPair(at, end, '[', '#', 'l');
      if (at == end) {
        break;
      }
    }
    count += at == start || at[-1] == '\n';
  }
  return count;
}

bool ReadWholeFile(const std::string& path, std::size_t* bytes, Look look = Look::kNothing) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  static char buffer[1 << 16];
  static volatile std::size_t line_starts = 0;
  *bytes = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    if (look != Look::kNothing) {
      line_starts = line_starts + CountLineStarts(buffer, buffer + got, look);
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
  std::vector<double> section_times;
  std::vector<double> mark_times;
  auto timed = [](std::vector<double>* times, auto&& run) {
    Clock::time_point start = Clock::now();
    run();
    times->push_back(Seconds(Clock::now() - start));
  };
  for (int round = 0; round < rounds; ++round) {
    timed(&collect_times, [] { CollectOnce(); });
    timed(&read_times, [&] { ReadWholeFile(registry, &bytes); });
    timed(&section_times, [&] { ReadWholeFile(registry, &bytes, Look::kSectionLines); });
    timed(&mark_times, [&] { ReadWholeFile(registry, &bytes, Look::kSectionLinesAndMarks); });
  }
  double collect = Median(collect_times);
  double read = Median(read_times);
  std::printf(
      "system.reg %.1f MB: CreateStats(1)+walk+FreeStats %.3f ms, sequential read %.3f ms, "
      "ratio %.2f\n",
      static_cast<double>(bytes) / 1e6, collect * 1e3, read * 1e3, collect / read);
  std::printf(
      "  read finding section lines alone (memchr): ratio %.2f; "
      "and link marks (the pass's search): ratio %.2f\n",
      Median(section_times) / read, Median(mark_times) / read);
  return 0;
}
