#include "allocation_sweep.h"

namespace failing_allocation {

std::size_t SweepAllocations(Failure failure, const SweptWork& work, std::size_t limit) {
  for (std::size_t number = 1; number <= limit; ++number) {
    Reset();
    FailAllocation(number, failure);
    work(number, failure);
    const bool none_failed = FailedAllocations() == 0;
    FailAllocation(0);
    if (none_failed) {
      return number;
    }
  }
  return 0;
}

}  // namespace failing_allocation
