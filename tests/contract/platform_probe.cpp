// The contract probe: reads a case file on standard input and calls the
// platform operations once per command, printing each command line followed
// by a TAB and its result. Built for Windows against the real Win32 layer and
// natively against the stand-in; the two outputs must be identical.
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

namespace {

// False when the command is malformed.
bool Run(const std::vector<std::string>& fields, std::string* result) {
  const std::string& command = fields[0];
  if (command == "reg" || command == "regsize") {
    return probe::RunRegistryCommand(fields, result);
  }
  if (command == "ini") {
    return probe::RunIniCommand(fields, result);
  }
  return false;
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
    if (!Run(probe::SplitFields(line), &result)) {
      std::cerr << "line " << number << ": malformed command: " << line << '\n';
      return 2;
    }
    std::cout << line << '\t' << result << '\n';
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
