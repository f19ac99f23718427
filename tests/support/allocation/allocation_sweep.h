// The sweep over a piece of work's allocations: the work is run with its
// first allocation failing, then its second, and so on, until a run in which
// none failed, so that every allocation it makes has failed once.
#ifndef INSTALLSTATS_TESTS_SUPPORT_ALLOCATION_SWEEP_H
#define INSTALLSTATS_TESTS_SUPPORT_ALLOCATION_SWEEP_H

#include <cstddef>

#include "failing_allocation.h"
#include "failure_sweep.h"

namespace failing_allocation {

// One run of the work, with allocation `number` set to fail as `failure`
// says. The counts start from Reset(); work that must allocate before the
// part under test (opening what it reads, say) does that first and then
// calls Reset() and FailAllocation(number, failure) itself.
using failure_sweep::SweptWork;

// failure_sweep::Sweep over the allocations.
std::size_t SweepAllocations(Failure failure, const SweptWork& work, std::size_t limit = 10000);

// Both ways of failing, each with the words a test prints for it.
struct FailureWay {
  const char* words;
  Failure failure;
};
inline constexpr FailureWay kFailureWays[] = {
    {"one allocation fails", Failure::kOnce},
    {"every allocation from one on fails", Failure::kFromThenOn}};

}  // namespace failing_allocation

#endif  // INSTALLSTATS_TESTS_SUPPORT_ALLOCATION_SWEEP_H
