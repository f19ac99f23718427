// statsdump [--mode N] [--json] LIBRARY: loads a statistics plug-in, asks it
// for a set of items and prints them as UTF-8, so that an installer's
// developer sees exactly what the plug-in reports; statsdump --explain runs
// the collector built into it instead and tells each step (explanation.h).
// The command line, its help and the exit statuses are in command_line.h.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_line.h"
#include "explanation.h"
#include "installstats_version.h"
#include "item_listing.h"
#include "native_string.h"
#include "plugin_library.h"
#include "utf16_to_utf8.h"

namespace statsdump {
namespace {

// Whether all of bytes reached the stream.
bool Write(std::FILE* stream, const std::string& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  return std::fflush(stream) == 0 && written;
}

// Prints the result on stdout and gives status; when the output does not all
// get written (a full disk, say), says so on stderr and gives kExitOutput, so
// that no caller takes a cut listing for the whole.
int PrintResult(const std::string& bytes, int status) {
  errno = 0;
  if (Write(stdout, bytes)) {
    return status;
  }
  const int error = errno;
  Write(stderr, std::string("statsdump: cannot write the output: ") +
                    (error != 0 ? std::strerror(error) : "write error") + "\n");
  return kExitOutput;
}

// Walks the set to its end; the texts are copied, so the set can go.
std::vector<ListedItem> ReadItems(const PluginLibrary& library, Stats* stats) {
  std::vector<ListedItem> items;
  StatsItem item{nullptr, nullptr};
  while (library.get_next_stats_item(stats, &item)) {
    if (item.name == nullptr || item.value == nullptr) {
      items.push_back({false, "", ""});
    } else {
      items.push_back({true, Utf16ToUtf8(item.name), Utf16ToUtf8(item.value)});
    }
  }
  return items;
}

int ListItems(const CommandLine& command_line) {
  const std::string library_name = NativeToUtf8(command_line.library);
  PluginLibrary library;
  std::string problem;
  if (!OpenPluginLibrary(command_line.library, library, problem)) {
    Write(stderr, "statsdump: " + library_name + ": " + problem + "\n");
    return kExitBadLibrary;
  }
  Stats* stats = library.create_stats(command_line.mode);
  if (stats == nullptr) {
    Write(stderr, "statsdump: " + library_name + ": CreateStats(" +
                      std::to_string(command_line.mode) + ") returned no set\n");
    ClosePluginLibrary(library);
    return kExitNoSet;
  }
  const std::vector<ListedItem> items = ReadItems(library, stats);
  library.free_stats(stats);
  ClosePluginLibrary(library);
  return PrintResult(command_line.json ? FormatItemsAsJson(items) : FormatItemsAsText(items),
                     kExitSet);
}

int Run(const std::vector<NativeString>& arguments) {
  CommandLine command_line;
  std::string problem;
  if (!ParseCommandLine(arguments, command_line, problem)) {
    Write(stderr, "statsdump: " + problem + "\n");
    return kExitUsage;
  }
  switch (command_line.action) {
    case Action::kHelp:
      return PrintResult(kHelpText, kExitSet);
    case Action::kVersion:
      return PrintResult("statsdump " INSTALLSTATS_VERSION_STRING "\n", kExitSet);
    case Action::kExplain: {
      const ExplainedCollection explained = CollectAndExplain(command_line.json);
      return PrintResult(explained.out, explained.completed ? kExitSet : kExitNoSet);
    }
    case Action::kList:
      break;
  }
  return ListItems(command_line);
}

}  // namespace
}  // namespace statsdump

#if defined(_WIN32)
// The wide entry point (linked with -municode) keeps any file name intact.
int wmain(int argc, wchar_t** argv) {
  // Raw bytes: UTF-8 as it is, and "\n" without a "\r".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return statsdump::Run(
      std::vector<statsdump::NativeString>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#else
int main(int argc, char** argv) {
  return statsdump::Run(
      std::vector<statsdump::NativeString>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif
