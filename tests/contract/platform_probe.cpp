// The contract probe: reads a case file on standard input and calls the
// platform operations once per command, printing each command line followed
// by a TAB and its result. Built for Windows against the real Win32 layer and
// natively against the stand-in; the two outputs must be identical.
//
// A build that has only one platform module defines INSTALLSTATS_PROBE_INI=0
// or INSTALLSTATS_PROBE_REGISTRY=0; a command of the missing module then
// stops the run.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "probe_commands.h"
#include "probe_text.h"

#ifndef INSTALLSTATS_PROBE_REGISTRY
#define INSTALLSTATS_PROBE_REGISTRY 1
#endif
#ifndef INSTALLSTATS_PROBE_INI
#define INSTALLSTATS_PROBE_INI 1
#endif

namespace {

enum class Outcome { kDone, kMalformed, kUnsupported };

Outcome Run(const std::vector<std::string>& fields, std::string* result) {
  const std::string& command = fields[0];
  if (command == "reg" || command == "regsize") {
#if INSTALLSTATS_PROBE_REGISTRY
    return probe::RunRegistryCommand(fields, result) ? Outcome::kDone : Outcome::kMalformed;
#else
    return Outcome::kUnsupported;
#endif
  }
  if (command == "ini") {
#if INSTALLSTATS_PROBE_INI
    return probe::RunIniCommand(fields, result) ? Outcome::kDone : Outcome::kMalformed;
#else
    return Outcome::kUnsupported;
#endif
  }
  return Outcome::kMalformed;
}

}  // namespace

int main() {
#if defined(_WIN32)
  // Byte for byte on both platforms: no CRLF translation either way.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string line;
  for (int number = 1; std::getline(std::cin, line); ++number) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::string result;
    switch (Run(probe::SplitFields(line), &result)) {
      case Outcome::kDone:
        std::cout << line << '\t' << result << '\n';
        break;
      case Outcome::kMalformed:
        std::cerr << "line " << number << ": malformed command: " << line << '\n';
        return 2;
      case Outcome::kUnsupported:
        std::cerr << "line " << number << ": this build lacks the command: " << line << '\n';
        return 3;
    }
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
