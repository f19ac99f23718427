// A minimal check helper for the Windows test programs, which run under Wine
// where no test framework is at hand. A failed check prints where and why and
// the run goes on; CheckSummary() gives the program's exit status.
#ifndef INSTALLSTATS_TESTS_DLL_UNDER_WINE_CHECK_H
#define INSTALLSTATS_TESTS_DLL_UNDER_WINE_CHECK_H

#include <cstdio>
#include <string>
#include <utility>

namespace wine_test {

struct CheckTally {
  int checks = 0;
  int failures = 0;
  std::string scope;  // the case being run, named in every failure
};

inline CheckTally& Tally() {
  static CheckTally tally;
  return tally;
}

// Names the case that the following checks belong to, for as long as it lives.
class CheckScope {
 public:
  explicit CheckScope(std::string name) : previous_(Tally().scope) {
    Tally().scope = std::move(name);
  }
  ~CheckScope() { Tally().scope = previous_; }
  CheckScope(const CheckScope&) = delete;
  CheckScope& operator=(const CheckScope&) = delete;

 private:
  std::string previous_;
};

inline bool Check(bool passed, const char* expression, const char* file, int line,
                  const std::string& detail) {
  CheckTally& tally = Tally();
  ++tally.checks;
  if (!passed) {
    ++tally.failures;
    std::fprintf(stderr, "%s:%d: FAILED [%s] %s%s%s\n", file, line, tally.scope.c_str(), expression,
                 detail.empty() ? "" : ": ", detail.c_str());
  }
  return passed;
}

// Prints the totals; 0 when every check passed, 1 otherwise.
inline int CheckSummary() {
  const CheckTally& tally = Tally();
  std::printf("%d checks, %d failed\n", tally.checks, tally.failures);
  return tally.failures == 0 && tally.checks > 0 ? 0 : 1;
}

}  // namespace wine_test

#define CHECK(condition) ::wine_test::Check((condition), #condition, __FILE__, __LINE__, {})
#define CHECK_MSG(condition, detail) \
  ::wine_test::Check((condition), #condition, __FILE__, __LINE__, (detail))

#endif  // INSTALLSTATS_TESTS_DLL_UNDER_WINE_CHECK_H
