#include "memory/allocation.h"

#include <cstdlib>

namespace installstats {

void* AllocateMemory(std::size_t bytes) { return std::malloc(bytes); }

void* ReallocateMemory(void* block, std::size_t bytes) { return std::realloc(block, bytes); }

void ReleaseMemory(void* block) { std::free(block); }

}  // namespace installstats
