// Runs the library's collector, compiled into statsdump, on the platform of
// this build through the recording layer, and tells what each step met and
// what CreateStats(1) of the same build gives.
#include "explain.h"

#include <cstdio>
#include <vector>

#include "collect/collect_stats.h"
#include "explanation.h"
#include "recording_platform.h"
#include "utf16_to_utf8.h"

namespace statsdump {
namespace {

std::string Utf8(const installstats::Utf16Text& text) {
  return Utf16ToUtf8(reinterpret_cast<const StatsChar*>(text.CStr()));
}

}  // namespace

int RunExplanation(const CommandLine& command_line) {
  std::vector<RecordedCall> calls;
  installstats::StatsEntryList list;
  CollectionOutcome outcome;
  outcome.completed = installstats::CollectStats(list, StartRecording(&calls));
  StopRecording();
  if (outcome.completed) {
    for (std::size_t i = 0; i < list.Size(); ++i) {
      outcome.entries.push_back({true, Utf8(list[i].name), Utf8(list[i].value)});
    }
  }
  const std::string out =
      command_line.json ? ExplainAsJson(calls, outcome) : ExplainAsText(calls, outcome);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return outcome.completed ? kExitSet : kExitNoSet;
}

}  // namespace statsdump
