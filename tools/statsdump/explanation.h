// The explanation that statsdump --explain prints: the collector's calls as a
// person reads them, with the extra facts that say why each came out as it
// did, and the outcome; as text, or as one JSON object with the same facts.
#ifndef STATSDUMP_EXPLANATION_H
#define STATSDUMP_EXPLANATION_H

#include <string>
#include <vector>

#include "item_listing.h"
#include "recording_platform.h"

namespace statsdump {

// What the collection gave: whether it completed (CreateStats would return a
// set) and the entries it found.
struct CollectionOutcome {
  bool completed = false;
  std::vector<ListedItem> entries;
};

// Builds the explanation of calls and outcome. It looks further into the
// registry and the files (through platform/inspection.h and the platform's
// own operations), never through the recording.
std::string ExplainAsText(const std::vector<RecordedCall>& calls, const CollectionOutcome& outcome);
std::string ExplainAsJson(const std::vector<RecordedCall>& calls, const CollectionOutcome& outcome);

// Runs the library's collector on this machine through the recording layer
// and explains it: completed says whether CreateStats(1) gives a set.
struct ExplainedCollection {
  std::string out;
  bool completed;
};
ExplainedCollection CollectAndExplain(bool json);

}  // namespace statsdump

#endif  // STATSDUMP_EXPLANATION_H
