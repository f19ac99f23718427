// statsdump's command line: what to do, and the options for it.
#ifndef STATSDUMP_COMMAND_LINE_H
#define STATSDUMP_COMMAND_LINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "native_string.h"

namespace statsdump {

// The exit statuses, as --help lists them.
inline constexpr int kExitSet = 0;
inline constexpr int kExitNoSet = 1;
inline constexpr int kExitBadLibrary = 2;
inline constexpr int kExitUsage = 64;   // EX_USAGE of sysexits.h
inline constexpr int kExitOutput = 74;  // EX_IOERR: the output could not be written

inline constexpr const char kHelpText[] =
    "Usage: statsdump [--mode N] [--json] [--] LIBRARY\n"
    "       statsdump --explain [--json]\n"
    "       statsdump --help | -h | --version\n"
    "\n"
    "Loads the statistics plug-in LIBRARY (a path; a bare file name means the\n"
    "file in the current directory), asks it for the set of items of mode N and\n"
    "prints them in UTF-8, one name=value line per item.\n"
    "\n"
    "Options:\n"
    "  --mode N, --mode=N  the mode for CreateStats, a 32-bit integer (default 1:\n"
    "                      what the machine holds; 0: an empty set)\n"
    "  --json              print a JSON array of {\"name\": ..., \"value\": ...};\n"
    "                      with --explain, one JSON object of the same facts\n"
    "  --explain           instead of loading a LIBRARY, run the collector built\n"
    "                      into statsdump on this machine and tell each of its\n"
    "                      steps and the result of mode 1; takes no LIBRARY and\n"
    "                      no --mode\n"
    "  --help, -h          print this help and exit\n"
    "  --version           print the version and exit\n"
    "  --                  end of the options: LIBRARY may then begin with '-'\n"
    "\n"
    "Exit status:\n"
    "  0   a set was printed (an empty set prints nothing, or [] with --json)\n"
    "  1   CreateStats returned no set (with --explain: CreateStats(1) would)\n"
    "  2   LIBRARY cannot be loaded or lacks an export\n"
    "  64  bad usage: the one line on stderr says what was wrong\n"
    "  74  the output could not be written in full, as on a full disk: the one\n"
    "      line on stderr says why\n";

enum class Action { kList, kExplain, kHelp, kVersion };

struct CommandLine {
  Action action = Action::kList;
  std::int32_t mode = 1;
  bool json = false;
  NativeString library;
};

// Parses the arguments after the program name, left to right. Options may
// come in any order around the one LIBRARY; "--" ends the options. N is a
// decimal 32-bit integer, optionally negative, and nothing else; it is the
// argument after --mode, whatever that looks like, or the text after
// "--mode=". --help and --version act where they stand: what follows them is
// not looked at. On bad usage returns false and sets problem to one line
// (without a newline) saying what was wrong.
bool ParseCommandLine(const std::vector<NativeString>& arguments, CommandLine& command_line,
                      std::string& problem);

// The text in single quotes for a message, in UTF-8, with control characters
// written as \xNN so that the message stays on one line.
std::string Quoted(const NativeString& text);

}  // namespace statsdump

#endif  // STATSDUMP_COMMAND_LINE_H
