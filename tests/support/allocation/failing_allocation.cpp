// The library's allocation functions as the tests link them, in place of
// src/memory/allocation.cpp: malloc, realloc and free, counted, and failing
// on request. The counts are shared by all threads.
#include "failing_allocation.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

#include "memory/allocation.h"

namespace failing_allocation {
namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> failed{0};
std::atomic<std::ptrdiff_t> live_blocks{0};
std::atomic<std::size_t> failing_number{0};
std::atomic<bool> failing_from_then_on{false};
std::atomic<std::ptrdiff_t> live_bytes{0};
std::atomic<std::ptrdiff_t> peak_bytes{0};

std::ptrdiff_t SizeOf(void* block) {
#if defined(_WIN32)
  return static_cast<std::ptrdiff_t>(_msize(block));
#else
  return static_cast<std::ptrdiff_t>(malloc_usable_size(block));
#endif
}

void Held(void* block) {
  std::ptrdiff_t now = live_bytes += SizeOf(block);
  std::ptrdiff_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
}

void Dropped(void* block) {
  live_bytes -= SizeOf(block);
}

// Counts one request and tells whether it is to fail.
bool NextAllocationFails() {
  std::size_t number = ++allocations;
  std::size_t chosen = failing_number.load();
  bool fails = chosen != 0 && (number == chosen || (failing_from_then_on && number > chosen));
  if (fails) {
    ++failed;
  }
  return fails;
}

}  // namespace

void Reset() {
  allocations = 0;
  failed = 0;
  live_blocks = 0;
  live_bytes = 0;
  peak_bytes = 0;
  failing_number = 0;
  failing_from_then_on = false;
}

void FailAllocation(std::size_t number, Failure failure) {
  failing_from_then_on = failure == Failure::kFromThenOn;
  failing_number = number;
}

std::size_t Allocations() {
  return allocations;
}
std::size_t FailedAllocations() {
  return failed;
}
std::ptrdiff_t LiveBlocks() {
  return live_blocks;
}
std::ptrdiff_t LiveBytes() {
  return live_bytes;
}
std::ptrdiff_t PeakBytes() {
  return peak_bytes;
}

}  // namespace failing_allocation

namespace installstats {

void* AllocateMemory(std::size_t bytes) {
  if (failing_allocation::NextAllocationFails()) {
    return nullptr;
  }
  void* block = std::malloc(bytes);
  if (block != nullptr) {
    ++failing_allocation::live_blocks;
    failing_allocation::Held(block);
  }
  return block;
}

void* ReallocateMemory(void* block, std::size_t bytes) {
  // A failed realloc leaves the block as it was, still owned by the caller.
  if (failing_allocation::NextAllocationFails()) {
    return nullptr;
  }
  std::ptrdiff_t before = block != nullptr ? failing_allocation::SizeOf(block) : 0;
  void* grown = std::realloc(block, bytes);
  if (grown != nullptr) {
    if (block == nullptr) {
      ++failing_allocation::live_blocks;
    }
    failing_allocation::live_bytes -= before;
    failing_allocation::Held(grown);
  }
  return grown;
}

void ReleaseMemory(void* block) {
  if (block != nullptr) {
    --failing_allocation::live_blocks;
    failing_allocation::Dropped(block);
  }
  std::free(block);
}

}  // namespace installstats
