// Times ReadProfileString of the stand-in on INI files that once held the
// call or took time out of proportion: a /proc file that reports 0 bytes,
// sparse files of 1 and 4 GiB, one of 4 GiB and 64 bytes (of which Wine reads
// 64), and many short lines before the key. Each read runs in a child
// process, so that its peak RSS is its own. Usage: ini_bench WORK_FOLDER
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
const std::string kKeyLine = "\n[Common]\nCompatibleInstall=found\n";

// A sparse file of size bytes: head at its start, kKeyLine at its end.
bool MakeSparse(const fs::path& file, std::uint64_t size, const std::string& head) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    return false;
  }
  bool written =
      pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
      pwrite(fd, kKeyLine.data(), kKeyLine.size(), static_cast<off_t>(size - kKeyLine.size())) ==
          static_cast<ssize_t>(kKeyLine.size());
  struct stat status;
  bool sparse = fstat(fd, &status) == 0 && status.st_blocks * 512 < (std::int64_t{1} << 24);
  close(fd);
  return written && sparse;
}

// Reads C:\quelt5.ini in a child; prints the value, the time and the peak RSS.
void Time(const char* what) {
  Clock::time_point start = Clock::now();
  int out[2];
  if (pipe(out) != 0) {
    return;
  }
  pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    char16_t buffer[64];
    std::uint32_t count = installstats::platform::ReadProfileString(
        u"Common", u"CompatibleInstall", u"(default)", buffer, 64, u"C:\\quelt5.ini");
    std::string text(buffer, buffer + count);  // ASCII here
    ssize_t ignored = write(out[1], text.data(), text.size());
    static_cast<void>(ignored);
    _exit(0);
  }
  close(out[1]);
  char text[64] = {};
  ssize_t got = read(out[0], text, sizeof text - 1);
  close(out[0]);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-44s %-10s %8.3f s  peak RSS %6ld KB\n", what, got > 0 ? text : "?", seconds,
              usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ini_bench WORK_FOLDER\n");
    return 64;
  }
  fs::path prefix = fs::path(argv[1]) / "ini-prefix";
  fs::remove_all(prefix);
  fs::create_directories(prefix / "drive_c");
  fs::create_directories(prefix / "dosdevices");
  fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
  setenv("WINEPREFIX", prefix.c_str(), 1);
  fs::path file = prefix / "drive_c" / "quelt5.ini";

  // Written a line at a time, so that no child inherits a large heap.
  FILE* many = std::fopen(file.c_str(), "wb");
  std::uint64_t written = std::fprintf(many, "[Other]\n");
  while (written < 64 * 1024 * 1024) {
    written += static_cast<std::uint64_t>(std::fprintf(many, "Key%llu=a value of some length\n",
                                                       static_cast<unsigned long long>(written)));
  }
  std::fputs(kKeyLine.c_str(), many);
  std::fclose(many);
  Time("64 MiB of short lines, then the key");

  fs::remove(file);
  fs::create_symlink("/proc/self/pagemap", file);
  Time("/proc/self/pagemap (reports 0, streams more)");
  fs::remove(file);

  struct Sparse {
    const char* what;
    std::uint64_t size;
  } sparse[] = {
      {"1 GiB sparse, the key at its end", kGiB},
      {"4 GiB less 8 bytes sparse, the key at its end", 4 * kGiB - 8},
      {"4 GiB and 64 bytes sparse, the key at its end", 4 * kGiB + 64},
  };
  for (const Sparse& row : sparse) {
    if (!MakeSparse(file, row.size, "[Other]\n")) {
      std::printf("%-44s (no sparse files here)\n", row.what);
      continue;
    }
    Time(row.what);
  }
  fs::remove_all(prefix);
  return 0;
}
