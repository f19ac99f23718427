// statsdump's command line: [--mode N] [--json] LIBRARY, or --explain
// [--mode N] [--json].
#ifndef STATSDUMP_COMMAND_LINE_H
#define STATSDUMP_COMMAND_LINE_H

#include <cstdint>
#include <vector>

#include "native_string.h"

namespace statsdump {

inline constexpr const char kUsage[] =
    "usage: statsdump [--mode N] [--json] LIBRARY\n"
    "       statsdump --explain [--mode N] [--json]\n";

struct CommandLine {
  std::int32_t mode = 1;
  bool json = false;
  // Run the collector built into statsdump and tell what it met, instead of
  // loading a library.
  bool explain = false;
  NativeString library;
};

// Parses the arguments after the program name. Options may come in any
// order around the one LIBRARY; "--" ends the options. N is a decimal 32-bit
// integer, optionally negative, and nothing else. --explain takes no
// LIBRARY. Returns false for any other command line.
bool ParseCommandLine(const std::vector<NativeString>& arguments, CommandLine& command_line);

}  // namespace statsdump

#endif  // STATSDUMP_COMMAND_LINE_H
