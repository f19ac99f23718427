#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "process_runner.h"
#include "read_file.h"

extern char** environ;

bool RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& out_file, const std::string& err_file, ProcessResult& result) {
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : strings) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), flags, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), flags, 0644);
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    result.err = std::string("cannot run ") + program + ": " + std::strerror(error);
    return false;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    result.err = program + " did not exit normally";
    return false;
  }
  result.exit_status = WEXITSTATUS(status);
  result.out = ReadWholeFile(out_file);
  result.err = ReadWholeFile(err_file);
  return true;
}
