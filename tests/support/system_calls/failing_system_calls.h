// Controls of the tests' table of the stand-in's system calls
// (platform/wine_prefix/common/system_calls.h): the host's own calls,
// counted, each failing on request, with the sweep that fails each call of a
// piece of work in turn.
#ifndef INSTALLSTATS_TESTS_SUPPORT_FAILING_SYSTEM_CALLS_H
#define INSTALLSTATS_TESTS_SUPPORT_FAILING_SYSTEM_CALLS_H

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "failure_sweep.h"

namespace failing_system_calls {

// kOnce: only the chosen call fails; kFromThenOn: it and every later one.
using failure_sweep::Failure;

// Forgets earlier counts, the log and the failure asked for.
void Reset();

// Makes call number `number` (1 for the next one) fail with `error` in
// errno: -1 or null as the call gives on failure; getenv gives null, as for
// a variable that is unset; close and closedir release what they close all
// the same, as Linux does. 0 fails none.
void FailCall(std::size_t number, Failure failure = Failure::kOnce, int error = EIO);

// Makes every call of `function` whose subject (see Call) ends with
// subject_end fail with `error`, whatever its number, until Reset.
void FailCallsOn(const std::string& function, const std::string& subject_end, int error = EIO);

// One call made since Reset: the function's name ("open", "read", ...) and
// what it was about: the host path it named (for a call on a descriptor or
// a listing, the path that was opened; for openat and fstatat, the folder's
// path, "/" and the name), the variable for getenv, "" for the clock and
// getrandom.
struct Call {
  std::string function;
  std::string subject;
  bool failed;
};
const std::vector<Call>& Log();
std::size_t Calls();
std::size_t FailedCalls();
// Descriptors and listings opened through the table and not yet closed.
std::size_t OpenDescriptors();

// failure_sweep::Sweep over the calls. The counts start from Reset(); work
// that makes calls before the part under test does those first and then
// calls Reset() and FailCall(number, failure) itself.
using failure_sweep::SweptWork;
std::size_t SweepCalls(Failure failure, const SweptWork& work, std::size_t limit = 10000);

}  // namespace failing_system_calls

#endif  // INSTALLSTATS_TESTS_SUPPORT_FAILING_SYSTEM_CALLS_H
