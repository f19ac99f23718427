// CreateStats with each of its allocations failing in turn: every outcome is
// null or a set whose item has both pointers null, and nothing leaks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "allocation_sweep.h"
#include "failing_allocation.h"
#include "fake_platform.h"
#include "installstats.h"
#include "utf16_bytes.h"

namespace failure_sweep {
void PrintTo(Failure failure, std::ostream* out) {
  *out << (failure == Failure::kOnce ? "FailingOnce" : "FailingFromThenOn");
}
}  // namespace failure_sweep

namespace {

using failing_allocation::Failure;
using fake_platform::Script;

enum class Outcome { kNull, kItemWithoutStrings, kComplete };

const char* NameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNull:
      return "null";
    case Outcome::kItemWithoutStrings:
      return "item without strings";
    case Outcome::kComplete:
      return "complete";
  }
  return "?";
}

struct Scenario {
  const char* name;
  std::int32_t mode;
  Script script;
  bool has_item;
  std::u16string value;
  std::set<Outcome> reachable;  // besides kComplete, which ends every sweep
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}
void PrintTo(Outcome outcome, std::ostream* out) {
  *out << NameOf(outcome);
}

Script Installed(const std::u16string& folder_units, std::optional<std::u16string> ini_text) {
  Script script;
  script.query_bytes = test_text::Utf16LeByteVector(folder_units);
  script.ini_text = std::move(ini_text);
  return script;
}

std::vector<Scenario> Scenarios() {
  Script not_installed;
  not_installed.open_status = installstats::platform::kFileNotFound;
  const std::u16string long_value(600, u'v');
  const std::set<Outcome> all_failures = {Outcome::kNull, Outcome::kItemWithoutStrings};
  return {
      {"EmptyMode", 0, not_installed, false, u"", {Outcome::kNull}},
      {"NotInstalled", 1, not_installed, false, u"", {Outcome::kNull}},
      {"Installed", 1, Installed(std::u16string(u"C:\\Quelt") + u'\0', u"5.0.1"), true, u"5.0.1",
       all_failures},
      {"EmptyFolderAndValue", 1, Installed(u"", std::nullopt), true, u"", all_failures},
      {"LongFolderAndValue", 1, Installed(std::u16string(519, u'f') + u'\0', long_value), true,
       long_value.substr(0, 519), all_failures},
  };
}

// Walks and frees what one CreateStats gave, and says what it was.
Outcome TakeApart(Stats* stats, const Scenario& scenario) {
  if (stats == nullptr) {
    return Outcome::kNull;
  }
  Outcome outcome = Outcome::kComplete;
  StatsItem item{};
  if (scenario.has_item) {
    EXPECT_TRUE(GetNextStatsItem(stats, &item));
    if (item.name == nullptr || item.value == nullptr) {
      EXPECT_EQ(item.name, nullptr) << "both pointers are null or neither";
      EXPECT_EQ(item.value, nullptr) << "both pointers are null or neither";
      outcome = Outcome::kItemWithoutStrings;
    } else {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(item.name)), u"TestID");
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(item.value)), scenario.value);
    }
  }
  EXPECT_FALSE(GetNextStatsItem(stats, &item));
  EXPECT_TRUE(FreeStats(stats));
  return outcome;
}

class OutOfMemoryTest : public testing::TestWithParam<std::tuple<Scenario, Failure>> {};

TEST_P(OutOfMemoryTest, EveryFailedAllocationGivesASpecifiedOutcome) {
  const auto& [scenario, failure] = GetParam();
  std::set<Outcome> seen;
  const std::size_t runs = failing_allocation::SweepAllocations(
      failure,
      [&](std::size_t number, Failure) {
        SCOPED_TRACE(testing::Message() << "allocation " << number << " fails");
        fake_platform::Reset(scenario.script);
        Outcome outcome = TakeApart(CreateStats(scenario.mode), scenario);
        if (failing_allocation::FailedAllocations() == 0) {
          EXPECT_EQ(outcome, Outcome::kComplete);
        } else {
          EXPECT_NE(outcome, Outcome::kComplete) << "a failed allocation went unnoticed";
          seen.insert(outcome);
        }
        EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
        const fake_platform::Record& record = fake_platform::Recorded();
        EXPECT_EQ(record.closes, record.opens);
        EXPECT_EQ(record.stray_handles, 0);
      },
      1000);
  EXPECT_NE(runs, 0u) << "CreateStats never succeeded";
  EXPECT_EQ(seen, scenario.reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, OutOfMemoryTest,
    testing::Combine(testing::ValuesIn(Scenarios()),
                     testing::Values(Failure::kOnce, Failure::kFromThenOn)),
    [](const testing::TestParamInfo<std::tuple<Scenario, Failure>>& case_info) {
      return testing::PrintToString(std::get<0>(case_info.param)) +
             testing::PrintToString(std::get<1>(case_info.param));
    });

}  // namespace
