// statsdump --explain: runs the library's collector, compiled into statsdump,
// on the platform of this build through the recording layer, and tells what
// each step met and what CreateStats(mode) of the same build gives.
#ifndef STATSDUMP_EXPLAIN_COMMAND_H
#define STATSDUMP_EXPLAIN_COMMAND_H

#include <cstdint>
#include <string>

namespace statsdump {

struct ExplainRun {
  std::string out;
  bool created;  // CreateStats(mode) would return a set
};

ExplainRun RunExplanation(std::int32_t mode, bool json);

}  // namespace statsdump

#endif  // STATSDUMP_EXPLAIN_COMMAND_H
