// Runs a program to its end and captures what it writes, for statsdump's
// tests. One implementation per platform.
#ifndef STATSDUMP_TESTS_PROCESS_RUNNER_H
#define STATSDUMP_TESTS_PROCESS_RUNNER_H

#include <string>
#include <vector>

struct ProcessResult {
  int exit_status = -1;
  std::string out;  // stdout, byte for byte
  std::string err;  // stderr, byte for byte
};

// Runs program with the UTF-8 arguments (handed over as UTF-16 on Windows)
// and waits for it. stdout and stderr go to the files out_file and err_file,
// which are read back. Returns false, with a reason in result.err, when the
// program could not be run.
bool RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& out_file, const std::string& err_file, ProcessResult& result);

#endif  // STATSDUMP_TESTS_PROCESS_RUNNER_H
