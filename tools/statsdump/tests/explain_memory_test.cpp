// The explanation under lack of memory: with each of the collector's
// allocations failing in turn (once, and from then on), on an installed
// prefix, --explain's collection ends as CreateStats(1) does, and when that
// gives null the explanation's result line and its JSON say so. Nothing
// leaks.
#include <gtest/gtest.h>

#include <string>

#include "collect/collect_stats.h"
#include "explanation.h"
#include "failing_allocation.h"
#include "installstats.h"
#include "prefix_tree.h"

namespace {

using failing_allocation::Failure;

class ExplainMemory : public testing::Test {
 protected:
  void SetUp() override {
    tree_.Prefix();
    tree_.File("system.reg",
               "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
               "[Software\\\\QUELT Software\\\\Quelt] 1797959245\n#time=1dd9236eab1b3a8\n"
               "\"DataFolder\"=\"C:\\\\Quelt\"\n");
    tree_.File("drive_c/Quelt/quelt5.ini", "[Common]\r\nCompatibleInstall=5.2.0.1184\r\n");
    environment_.Set("WINEPREFIX", tree_.Root().string());
  }

  prefix_tree::PrefixTree tree_;
  prefix_tree::EnvironmentGuard environment_;
};

TEST_F(ExplainMemory, EndsAsCreateStatsDoesWhicheverAllocationFails) {
  failing_allocation::Reset();
  {
    installstats::StatsEntryList list;
    ASSERT_TRUE(installstats::CollectStats(list));
    ASSERT_EQ(list.Size(), 1u);
  }
  const std::size_t collector_allocations = failing_allocation::Allocations();
  ASSERT_GT(collector_allocations, 0u);

  int nulls = 0;
  int platform_said = 0;  // lack of memory that a platform status reported
  for (Failure failure : {Failure::kOnce, Failure::kFromThenOn}) {
    for (std::size_t number = 1; number <= collector_allocations; ++number) {
      SCOPED_TRACE("allocation " + std::to_string(number) +
                   (failure == Failure::kOnce ? " fails once" : " fails from then on"));
      failing_allocation::Reset();
      failing_allocation::FailAllocation(number, failure);
      Stats* stats = CreateStats(1);
      const bool created = stats != nullptr;
      FreeStats(stats);
      EXPECT_EQ(failing_allocation::LiveBlocks(), 0);

      failing_allocation::Reset();
      failing_allocation::FailAllocation(number, failure);
      const statsdump::ExplainedCollection explained = statsdump::CollectAndExplain(false);
      EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
      EXPECT_EQ(explained.completed, created) << explained.out;
      const bool says_null =
          explained.out.find(
              "\nresult    CreateStats(1) returns null: the collection ran out of "
              "memory") != std::string::npos;
      EXPECT_EQ(says_null, !created) << explained.out;

      // The JSON tells the same: no set, no items, and why.
      failing_allocation::Reset();
      failing_allocation::FailAllocation(number, failure);
      const statsdump::ExplainedCollection json = statsdump::CollectAndExplain(true);
      EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
      EXPECT_EQ(json.completed, created) << json.out;
      const bool json_says_null =
          json.out.find(
              "\"result\": {\n    \"set\": false,\n    \"items\": null,\n    "
              "\"why\": \"lack of memory\"\n  }") != std::string::npos;
      EXPECT_EQ(json_says_null, !created) << json.out;
      nulls += created ? 0 : 1;
      platform_said += explained.out.find("memory (the platform said so)\n") != std::string::npos;
    }
  }
  EXPECT_GT(nulls, 0) << "no failed allocation made CreateStats(1) give null";
  EXPECT_GT(platform_said, 0) << "no lack of memory was told as the platform's";
  failing_allocation::Reset();
}

}  // namespace
