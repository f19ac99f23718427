#include "explain_command.h"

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

// Modes other than 1 read nothing: say what CreateStats gives for them.
ExplainRun ExplainOtherMode(std::int32_t mode, bool json) {
  const bool created = mode == 0;
  const std::string number = std::to_string(mode);
  if (json) {
    return {"{\n  \"mode\": " + number + ",\n  \"result\": {\n    \"set\": " +
                (created ? "true,\n    \"items\": []" : "false,\n    \"items\": null") +
                "\n  }\n}\n",
            created};
  }
  return {std::string("result    ") +
              (created ? "no item: CreateStats(0) gives an empty set and reads nothing"
                       : "CreateStats(" + number + ") returns null: no such mode") +
              "\n",
          created};
}

}  // namespace

ExplainRun RunExplanation(std::int32_t mode, bool json) {
  if (mode != 1) {
    return ExplainOtherMode(mode, json);
  }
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
  return {json ? ExplainAsJson(calls, outcome) : ExplainAsText(calls, outcome), outcome.completed};
}

}  // namespace statsdump
