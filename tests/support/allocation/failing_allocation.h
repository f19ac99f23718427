// Controls of the test build of the library's allocation functions: they
// count what the library allocates and fail on request.
#ifndef INSTALLSTATS_TESTS_SUPPORT_FAILING_ALLOCATION_H
#define INSTALLSTATS_TESTS_SUPPORT_FAILING_ALLOCATION_H

#include <cstddef>

#include "failure_sweep.h"

namespace failing_allocation {

// kOnce: only the chosen allocation fails; kFromThenOn: it and every later
// one.
using failure_sweep::Failure;

// Forgets earlier counts and failures. Call only while the library holds no
// blocks from before, or the live count goes wrong.
void Reset();

// Makes allocation number `number` (1 for the next one) fail; 0 fails none.
void FailAllocation(std::size_t number, Failure failure = Failure::kOnce);

// Allocations and reallocations asked for since Reset, failed ones included.
std::size_t Allocations();
std::size_t FailedAllocations();
// Blocks allocated and not yet released.
std::ptrdiff_t LiveBlocks();
// Bytes held in blocks not yet released, and the most held at once since
// Reset (as the C library sized the blocks).
std::ptrdiff_t LiveBytes();
std::ptrdiff_t PeakBytes();

}  // namespace failing_allocation

#endif  // INSTALLSTATS_TESTS_SUPPORT_FAILING_ALLOCATION_H
