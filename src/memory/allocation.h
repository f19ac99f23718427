// Every allocation of the library goes through these three calls, which
// behave as malloc, realloc and free: failure yields null and never raises.
// Tests link a build of them that fails on request.
#ifndef INSTALLSTATS_MEMORY_ALLOCATION_H
#define INSTALLSTATS_MEMORY_ALLOCATION_H

#include <cstddef>

namespace installstats {

void* AllocateMemory(std::size_t bytes);
void* ReallocateMemory(void* block, std::size_t bytes);
void ReleaseMemory(void* block);

}  // namespace installstats

#endif  // INSTALLSTATS_MEMORY_ALLOCATION_H
