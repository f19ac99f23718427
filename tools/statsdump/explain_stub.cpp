// Stands in for the explanation until it is built into statsdump.
#include <cstdio>

#include "explain.h"

namespace statsdump {

int RunExplanation(const CommandLine&) {
  std::fputs("statsdump: --explain is not built into this statsdump\n", stderr);
  return 69;  // sysexits' "service unavailable", beside 64 for usage
}

}  // namespace statsdump
