// The explanation that statsdump --explain prints: the collector's calls as a
// person reads them, with the extra facts that say why each came out as it
// did, and the outcome; as text, or as one JSON object with the same facts.
#ifndef STATSDUMP_EXPLANATION_H
#define STATSDUMP_EXPLANATION_H

#include <string>

namespace statsdump {

// Runs the library's collector on this machine through the recording layer
// (recording_platform.h) and explains the calls it made and the outcome, as
// text or as JSON: completed says whether CreateStats(1) gives a set. To say
// why, the explanation looks further into the registry and the files
// (through platform/inspection.h and the platform's own operations), never
// through the recording.
struct ExplainedCollection {
  std::string out;
  bool completed;
};
ExplainedCollection CollectAndExplain(bool json);

}  // namespace statsdump

#endif  // STATSDUMP_EXPLANATION_H
