// statsdump --explain: the one place where main hands over to the
// explanation of how this machine's items come about.
#ifndef STATSDUMP_EXPLAIN_H
#define STATSDUMP_EXPLAIN_H

#include "command_line.h"

namespace statsdump {

// Explains, on stdout, what collecting mode 1 does on this machine (as JSON
// when command_line.json); returns statsdump's exit status.
int RunExplanation(const CommandLine& command_line);

}  // namespace statsdump

#endif  // STATSDUMP_EXPLAIN_H
