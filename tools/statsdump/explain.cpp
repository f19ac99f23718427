// statsdump --explain: the explanation of this machine's collection, on
// stdout.
#include "explain.h"

#include <cstdio>

#include "explanation.h"

namespace statsdump {

int RunExplanation(const CommandLine& command_line) {
  const ExplainedCollection explained = CollectAndExplain(command_line.json);
  std::fwrite(explained.out.data(), 1, explained.out.size(), stdout);
  std::fflush(stdout);
  return explained.completed ? kExitSet : kExitNoSet;
}

}  // namespace statsdump
