// The sweep over the calls of a piece of work that a test can fail (the
// allocator's, the stand-in's system calls): the work is run with its first
// call failing, then its second, and so on, until a run in which none
// failed, so that every call it makes has failed once.
#ifndef INSTALLSTATS_TESTS_SUPPORT_FAILURE_SWEEP_H
#define INSTALLSTATS_TESTS_SUPPORT_FAILURE_SWEEP_H

#include <cstddef>
#include <functional>

namespace failure_sweep {

enum class Failure {
  kOnce,        // only the chosen call fails
  kFromThenOn,  // the chosen call and every later one fail
};

// One run of the work, with call `number` set to fail as `failure` says.
using SweptWork = std::function<void(std::size_t number, Failure failure)>;

// What a sweep sets before each run and reads after it: reset forgets
// earlier counts, fail chooses the call to fail (0: none), failed counts the
// calls that failed since reset.
struct FailingCalls {
  void (*reset)();
  void (*fail)(std::size_t number, Failure failure);
  std::size_t (*failed)();
};

// Runs work for number = 1, 2, ... until a run in which no call failed, and
// gives the number of that last run (one more than the calls the work
// makes); 0 when each of `limit` runs failed one, which is work that never
// completes.
inline std::size_t Sweep(const FailingCalls& calls, Failure failure, const SweptWork& work,
                         std::size_t limit) {
  for (std::size_t number = 1; number <= limit; ++number) {
    calls.reset();
    calls.fail(number, failure);
    work(number, failure);
    const bool none_failed = calls.failed() == 0;
    calls.fail(0, Failure::kOnce);
    if (none_failed) {
      return number;
    }
  }
  return 0;
}

}  // namespace failure_sweep

#endif  // INSTALLSTATS_TESTS_SUPPORT_FAILURE_SWEEP_H
