// Runs a command and prints its wall time and peak resident memory, with the
// first line it printed: peak_run LABEL COMMAND [ARGUMENT...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_run LABEL COMMAND [ARGUMENT...]\n");
    return 64;
  }
  int out[2];
  if (pipe(out) != 0) {
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  close(out[1]);
  std::string printed;
  char chunk[4096];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
    if (printed.size() < 200) {
      printed.append(chunk, static_cast<std::size_t>(got));
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string first = printed.substr(0, printed.find('\n'));
  if (first.size() > 40) {
    first = first.substr(0, 40) + "...";
  }
  std::printf("%-52s %8.3f s  peak RSS %7.1f MiB  %s\n", argv[1], seconds,
              static_cast<double>(usage.ru_maxrss) / 1024.0,
              first.empty() ? "(empty set)" : first.c_str());
  return 0;
}
