#include "allocation_sweep.h"

namespace failing_allocation {

std::size_t SweepAllocations(Failure failure, const SweptWork& work, std::size_t limit) {
  return failure_sweep::Sweep({Reset, FailAllocation, FailedAllocations}, failure, work, limit);
}

}  // namespace failing_allocation
