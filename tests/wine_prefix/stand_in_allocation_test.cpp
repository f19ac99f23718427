// The stand-in's three operations with each of their allocations failing in
// turn, once and from then on, on prefixes whose system.reg Wine wrote (a
// 32-bit and a 64-bit one), the product's key reached through a link (in a
// third, a link into the user's hive, user.reg): an operation either gives
// what it gives with memory, or, for the registry, reports lack of memory
// (never "absent"); the INI read gives the text or the default. Nothing
// leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "failing_allocation.h"
#include "platform/platform.h"
#include "prefix_tree.h"
#include "product_prefix.h"

namespace {

namespace platform = installstats::platform;
using failing_allocation::Failure;
using prefix_tree::ProductPrefix;

constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";
constexpr char16_t kIniPath[] = u"C:\\Quelt\\quelt5.ini";

enum class Outcome { kCorrect, kNoMemory, kWrong };

void PrintTo(Outcome outcome, std::ostream* out) {
  *out << (outcome == Outcome::kCorrect    ? "correct"
           : outcome == Outcome::kNoMemory ? "lack of memory"
                                           : "wrong");
}

// One run of an operation: its outcome, how many allocations it asked for,
// and whether it left any block behind.
struct Attempt {
  Outcome outcome;
  std::size_t allocations;
  bool leaked;
};

Attempt Ended(Outcome outcome) {
  return Attempt{outcome, failing_allocation::Allocations(), failing_allocation::LiveBlocks() != 0};
}

class StandInAllocation : public testing::TestWithParam<ProductPrefix> {
 protected:
  void SetUp() override {
    prefix_tree::MakeProductPrefix(tree_, "", GetParam());
    environment_.Set("WINEPREFIX", tree_.Root().string());
  }

  prefix_tree::PrefixTree tree_;
  prefix_tree::EnvironmentGuard environment_;
};

// The folder value, read with no allocation failing.
Outcome QueryFolder(platform::RegistryKey key, platform::Status* status) {
  std::vector<std::uint8_t> data(1040);
  std::uint32_t type = 0;
  std::uint32_t size = 1040;
  *status = platform::QueryKeyValue(key, u"DataFolder", &type, data.data(), &size);
  if (*status != platform::kSuccess) {
    return Outcome::kWrong;
  }
  const std::u16string folder = u"C:\\Quelt";
  bool same = type == platform::kTypeString && size == 2 * (folder.size() + 1);
  for (std::size_t i = 0; same && i <= folder.size(); ++i) {
    char16_t unit = i < folder.size() ? folder[i] : u'\0';
    same = data[2 * i] == (unit & 0xFF) && data[2 * i + 1] == (unit >> 8);
  }
  return same ? Outcome::kCorrect : Outcome::kWrong;
}

Outcome Judge(platform::Status status) {
  return status == platform::kNotEnoughMemory || status == platform::kOutOfMemory
             ? Outcome::kNoMemory
             : Outcome::kWrong;
}

// The operations, with allocation `number` failing as `failure` says (0: none).
Attempt OpenKey(std::size_t number, Failure failure) {
  failing_allocation::Reset();
  failing_allocation::FailAllocation(number, failure);
  platform::RegistryKey key = nullptr;
  platform::Status status = platform::OpenMachineKey(kProductKey, &key);
  std::size_t allocations = failing_allocation::Allocations();
  failing_allocation::FailAllocation(0);
  if (status != platform::kSuccess) {
    return Ended(Judge(status));
  }
  Outcome outcome = QueryFolder(key, &status);
  platform::CloseMachineKey(key);
  Attempt run = Ended(outcome);
  run.allocations = allocations;
  return run;
}

Attempt QueryValue(std::size_t number, Failure failure) {
  failing_allocation::Reset();
  platform::RegistryKey key = nullptr;
  if (platform::OpenMachineKey(kProductKey, &key) != platform::kSuccess) {
    return Ended(Outcome::kWrong);
  }
  failing_allocation::Reset();  // counts the query's allocations and blocks alone
  failing_allocation::FailAllocation(number, failure);
  platform::Status status = platform::kSuccess;
  Outcome outcome = QueryFolder(key, &status);
  failing_allocation::FailAllocation(0);
  Attempt run = Ended(outcome == Outcome::kCorrect ? outcome : Judge(status));
  platform::CloseMachineKey(key);
  return run;
}

Attempt ReadIni(std::size_t number, Failure failure) {
  failing_allocation::Reset();
  failing_allocation::FailAllocation(number, failure);
  std::vector<char16_t> buffer(520, u'#');
  std::uint32_t count = platform::ReadProfileString(u"Common", u"CompatibleInstall", u"",
                                                    buffer.data(), 520, kIniPath);
  failing_allocation::FailAllocation(0);
  std::u16string text(buffer.data(), count);
  if (buffer[count] != 0) {
    return Ended(Outcome::kWrong);
  }
  // The default stands for lack of memory: the read reports no status.
  return Ended(text == prefix_tree::kProductSetting ? Outcome::kCorrect
               : text.empty()                       ? Outcome::kNoMemory
                                                    : Outcome::kWrong);
}

TEST_P(StandInAllocation, EveryFailedAllocationGivesAnAllowedOutcome) {
  struct Operation {
    const char* name;
    Attempt (*run)(std::size_t number, Failure failure);
  };
  const Operation operations[] = {
      {"open key", OpenKey}, {"query value", QueryValue}, {"read INI", ReadIni}};
  for (const Operation& operation : operations) {
    const Attempt unfailed = operation.run(0, Failure::kOnce);
    ASSERT_EQ(unfailed.outcome, Outcome::kCorrect) << operation.name;
    ASSERT_FALSE(unfailed.leaked) << operation.name;
    const std::size_t allocations = unfailed.allocations;
    ASSERT_GT(allocations, 0u) << operation.name;
    for (Failure failure : {Failure::kOnce, Failure::kFromThenOn}) {
      const std::size_t runs =
          failing_allocation::SweepAllocations(failure, [&](std::size_t number, Failure) {
            const Attempt run = operation.run(number, failure);
            const char* how = failure == Failure::kOnce ? "once" : "from then on";
            EXPECT_NE(run.outcome, Outcome::kWrong) << operation.name << ": allocation " << number
                                                    << " of " << allocations << " failing " << how;
            EXPECT_FALSE(run.leaked)
                << operation.name << ": allocation " << number << " failing " << how;
          });
      EXPECT_EQ(runs, allocations + 1) << operation.name << ": every allocation failed once";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, StandInAllocation,
                         testing::ValuesIn(prefix_tree::kProductPrefixes),
                         [](const testing::TestParamInfo<ProductPrefix>& prefix_info) {
                           return std::string(prefix_info.param.name);
                         });

}  // namespace
