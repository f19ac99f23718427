// The sweep over a piece of work's allocations: the work is run with its
// first allocation failing, then its second, and so on, until a run in which
// none failed, so that every allocation it makes has failed once.
#ifndef INSTALLSTATS_TESTS_SUPPORT_ALLOCATION_SWEEP_H
#define INSTALLSTATS_TESTS_SUPPORT_ALLOCATION_SWEEP_H

#include <cstddef>
#include <functional>

#include "failing_allocation.h"

namespace failing_allocation {

// One run of the work, with allocation `number` set to fail as `failure`
// says. The counts start from Reset(); work that must allocate before the
// part under test (opening what it reads, say) does that first and then
// calls Reset() and FailAllocation(number, failure) itself.
using SweptWork = std::function<void(std::size_t number, Failure failure)>;

// Runs work for number = 1, 2, ... until a run in which no allocation
// failed, and gives the number of that last run (one more than the
// allocations the work makes); 0 when each of `limit` runs failed one, which
// is work that never completes.
std::size_t SweepAllocations(Failure failure, const SweptWork& work, std::size_t limit = 10000);

}  // namespace failing_allocation

#endif  // INSTALLSTATS_TESTS_SUPPORT_ALLOCATION_SWEEP_H
