// The three exported functions as a host calls them, over the scripted
// platform.
#include <gtest/gtest.h>

#include <string>

#include "failing_allocation.h"
#include "fake_platform.h"
#include "installstats.h"
#include "utf16_bytes.h"
#include "whole_register.h"

namespace {

using fake_platform::Script;
namespace platform = installstats::platform;

// Reads up to the first NUL, so text must be neither null nor unterminated.
std::u16string TextOf(const StatsChar* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Without ini_text the read falls back to the collector's empty default, and the item's value is
// empty.
Script Installed(std::optional<std::u16string> ini_text) {
  Script script;
  script.query_bytes = test_text::Utf16LeByteVector(std::u16string(u"C:\\Quelt") + u'\0');
  script.ini_text = std::move(ini_text);
  return script;
}

Script NotInstalled() {
  Script script;
  script.open_status = platform::kFileNotFound;
  return script;
}

// Pointers no set hands out, to see whether a call wrote the caller's item.
StatsItem Untouched() {
  // Static, so that every call returns the same two addresses and a fresh Untouched() can be
  // compared with an earlier one.
  static const StatsChar kName[] = {'n', 0};
  static const StatsChar kValue[] = {'v', 0};
  return StatsItem{kName, kValue};
}

// Compares the pointers, not the text, so an item rewritten with equal strings at other addresses
// would be noticed.
void ExpectSameItem(const StatsItem& actual, const StatsItem& expected) {
  EXPECT_EQ(actual.name, expected.name);
  EXPECT_EQ(actual.value, expected.value);
}

// Starts each test with the product installed and the value 5.0.1; a test that needs another
// machine resets the platform again. Each test must free every set it creates, or the count of
// live blocks in TearDown fails.
class ExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    failing_allocation::Reset();
    fake_platform::Reset(Installed(u"5.0.1"));
  }
  void TearDown() override {
    const fake_platform::Record& record = fake_platform::Recorded();
    EXPECT_EQ(record.closes, record.opens);
    EXPECT_EQ(record.stray_handles, 0);
    EXPECT_EQ(failing_allocation::LiveBlocks(), 0) << "every set is released whole";
  }
};

TEST_F(ExportsTest, ModesOtherThanZeroAndOneGiveNullAndTouchNothing) {
  for (std::int32_t mode : {2, -1, 3, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(CreateStats(mode), nullptr);
  }
  // No allocation and no platform call means the mode is refused before a set is built or the key
  // opened.
  EXPECT_EQ(failing_allocation::Allocations(), 0u);
  EXPECT_TRUE(fake_platform::Recorded().calls.empty());
}

// Mode 0, and mode 1 on a machine without the product: an empty set, never
// null; only mode 1 reads the machine.
TEST_F(ExportsTest, EmptySetsAreSetsNotNull) {
  struct EmptyRow {
    const char* what;
    std::int32_t mode;
    Script script;
    bool reads_machine;
  };
  // The mode 0 row has the product installed on purpose: its set is empty because of the mode, not
  // because there was nothing to find.
  const EmptyRow rows[] = {
      {"mode 0", 0, Installed(u"5.0.1"), false},
      {"mode 1 without the product", 1, NotInstalled(), true},
  };
  for (const EmptyRow& row : rows) {
    SCOPED_TRACE(row.what);
    fake_platform::Reset(row.script);
    Stats* stats = CreateStats(row.mode);
    ASSERT_NE(stats, nullptr);
    StatsItem item = Untouched();
    EXPECT_FALSE(GetNextStatsItem(stats, &item));
    ExpectSameItem(item, Untouched());
    EXPECT_TRUE(FreeStats(stats));
    EXPECT_EQ(fake_platform::Recorded().calls.empty(), !row.reads_machine);
  }
}

// GetNextStatsItem is not called here, so FreeStats has to release strings that were never handed
// out.
TEST_F(ExportsTest, AModeOneSetFreedBeforeItIsWalkedLeavesNothingBehind) {
  Stats* stats = CreateStats(1);
  ASSERT_NE(stats, nullptr);
  EXPECT_GT(failing_allocation::LiveBlocks(), 0) << "the set holds its item's strings";
  EXPECT_TRUE(FreeStats(stats));
  EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
}

TEST_F(ExportsTest, ModeOneHandsOutTestIdOnceThenLeavesTheItemAsWritten) {
  Stats* stats = CreateStats(1);
  ASSERT_NE(stats, nullptr);
  StatsItem item = Untouched();
  ASSERT_TRUE(GetNextStatsItem(stats, &item));
  ASSERT_NE(item.name, nullptr);
  ASSERT_NE(item.value, nullptr);
  EXPECT_EQ(TextOf(item.name), u"TestID");
  EXPECT_EQ(TextOf(item.value), u"5.0.1");

  const StatsItem first = item;
  // Repeated calls past the end must keep giving false; the cursor neither wraps around nor writes
  // the item.
  for (int call = 0; call < 3; ++call) {
    EXPECT_FALSE(GetNextStatsItem(stats, &item));
    ExpectSameItem(item, first);
  }
  EXPECT_EQ(TextOf(first.name), u"TestID") << "the strings live until FreeStats";
  EXPECT_TRUE(FreeStats(stats));
}

TEST_F(ExportsTest, EmptyValueIsALoneNulNotNull) {
  fake_platform::Reset(Installed(std::nullopt));
  Stats* stats = CreateStats(1);
  ASSERT_NE(stats, nullptr);
  StatsItem item = Untouched();
  ASSERT_TRUE(GetNextStatsItem(stats, &item));
  EXPECT_EQ(TextOf(item.name), u"TestID");
  ASSERT_NE(item.value, nullptr);
  // The pointer leads to a terminator, so a host can read an empty value like any other string.
  EXPECT_EQ(item.value[0], 0);
  EXPECT_TRUE(FreeStats(stats));
}

TEST_F(ExportsTest, NullArgumentsGiveFalseAndLeaveTheCursor) {
  EXPECT_FALSE(GetNextStatsItem(nullptr, nullptr));
  StatsItem item = Untouched();
  EXPECT_FALSE(GetNextStatsItem(nullptr, &item));
  ExpectSameItem(item, Untouched());
  EXPECT_FALSE(FreeStats(nullptr));

  Stats* stats = CreateStats(1);
  ASSERT_NE(stats, nullptr);
  // If a null item moved the cursor, the single item would be lost and the next call with a real
  // item would give false.
  EXPECT_FALSE(GetNextStatsItem(stats, nullptr));
  EXPECT_FALSE(GetNextStatsItem(stats, nullptr));
  ASSERT_TRUE(GetNextStatsItem(stats, &item)) << "the null item did not use up the first item";
  EXPECT_EQ(TextOf(item.name), u"TestID");
  EXPECT_FALSE(GetNextStatsItem(stats, &item));
  EXPECT_TRUE(FreeStats(stats));
}

// The platform is given a new script between the two creations, yet the first set still gives
// 5.0.1: values are read when a set is created, not when it is walked. Freeing the second set
// first also shows that the two share no strings.
TEST_F(ExportsTest, SetsAreIndependent) {
  Stats* first = CreateStats(1);
  fake_platform::Reset(Installed(u"other"));
  Stats* second = CreateStats(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  StatsItem item{};
  ASSERT_TRUE(GetNextStatsItem(second, &item));
  EXPECT_EQ(TextOf(item.value), u"other");
  EXPECT_TRUE(FreeStats(second));
  ASSERT_TRUE(GetNextStatsItem(first, &item)) << "walking one set leaves the other's cursor";
  EXPECT_EQ(TextOf(item.value), u"5.0.1");
  EXPECT_TRUE(FreeStats(first));
}

// Read as a 32-bit integer, each result is exactly 1 or 0: nothing but the
// bool's byte may be set in the register.
TEST_F(ExportsTest, ResultsFillTheWholeRegisterWithOneOrZero) {
  Stats* stats = CreateStats(1);
  ASSERT_NE(stats, nullptr);
  StatsItem item{};
  struct Call {
    const char* what;
    std::int32_t result;
    std::int32_t expected;
  };
  // A braced list is evaluated from left to right, so the rows are calls made in this order. The
  // row that frees the set must stay after those that use it. A result of 0x101 has the right low
  // byte but compares as 257 and fails.
  const Call calls[] = {
      {"the first item", whole_register::GetNextStatsItem(stats, &item), 1},
      {"past the last item", whole_register::GetNextStatsItem(stats, &item), 0},
      {"a null item", whole_register::GetNextStatsItem(stats, nullptr), 0},
      {"a null set's item", whole_register::GetNextStatsItem(nullptr, &item), 0},
      {"freeing the set", whole_register::FreeStats(stats), 1},
      {"freeing null", whole_register::FreeStats(nullptr), 0},
  };
  for (const Call& call : calls) {
    EXPECT_EQ(call.result, call.expected) << call.what;
  }
}

TEST_F(ExportsTest, CollectorFailureGivesNull) {
  // The first allocation fails after the key has been opened, as the single open below shows, so
  // TearDown also checks that the key is closed on this path. The count of 1 is the failed attempt
  // itself.
  failing_allocation::FailAllocation(1);
  EXPECT_EQ(CreateStats(1), nullptr);
  EXPECT_EQ(fake_platform::Recorded().opens, 1);
  EXPECT_EQ(failing_allocation::Allocations(), 1u) << "no set is built after the collection failed";
}

}  // namespace
