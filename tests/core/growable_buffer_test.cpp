// The one growable buffer of the library, over the test allocator: a growth
// that fails leaves the buffer as it was, and no block outlives its owner.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "failing_allocation.h"
#include "memory/allocation.h"
#include "memory/growable_buffer.h"

namespace {

using installstats::GrowableBuffer;

std::u16string Text(const GrowableBuffer<char16_t>& buffer) {
  return std::u16string(buffer.Data(), buffer.Size());
}

class GrowableBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { failing_allocation::Reset(); }
  void TearDown() override { EXPECT_EQ(failing_allocation::LiveBlocks(), 0); }
};

TEST_F(GrowableBufferTest, AFailedGrowthLeavesTheBufferAsItWas) {
  GrowableBuffer<char16_t> buffer;
  ASSERT_TRUE(buffer.Append(u"abc", 3));
  std::size_t capacity = buffer.Capacity();
  failing_allocation::FailAllocation(failing_allocation::Allocations() + 1);
  std::u16string longer(capacity + 1, u'x');
  EXPECT_FALSE(buffer.Append(longer.data(), longer.size()));
  EXPECT_EQ(Text(buffer), u"abc");
  EXPECT_EQ(buffer.Capacity(), capacity);
  // The next growth succeeds again.
  EXPECT_TRUE(buffer.Append(longer.data(), longer.size()));
  EXPECT_EQ(Text(buffer), u"abc" + longer);
}

TEST_F(GrowableBufferTest, SizesThatCannotBeHeldAreRefusedWithoutAnAllocation) {
  GrowableBuffer<char16_t> buffer;
  EXPECT_FALSE(buffer.Reserve(SIZE_MAX / 2));
  ASSERT_TRUE(buffer.Push(u'a'));
  EXPECT_FALSE(buffer.Append(u"b", SIZE_MAX - 1));
  EXPECT_EQ(failing_allocation::Allocations(), 1u);
  EXPECT_EQ(Text(buffer), u"a");
}

TEST_F(GrowableBufferTest, AppendingOneAtATimeGrowsGeometrically) {
  GrowableBuffer<char> buffer;
  for (int i = 0; i < 4096; ++i) {
    ASSERT_TRUE(buffer.Push('x'));
  }
  EXPECT_LE(failing_allocation::Allocations(), 14u);
}

TEST_F(GrowableBufferTest, MovesAndReleasesHandTheBlockOn) {
  GrowableBuffer<char16_t> first;
  ASSERT_TRUE(first.Append(u"ab", 2));
  GrowableBuffer<char16_t> second(std::move(first));
  EXPECT_EQ(first.Data(), nullptr);
  EXPECT_EQ(first.Size(), 0u);
  EXPECT_EQ(Text(second), u"ab");
  GrowableBuffer<char16_t> third;
  ASSERT_TRUE(third.Push(u'z'));
  third = std::move(second);  // third's own block is released
  EXPECT_EQ(Text(third), u"ab");
  char16_t* block = third.Release();
  EXPECT_EQ(third.Data(), nullptr);
  EXPECT_EQ(failing_allocation::LiveBlocks(), 1);
  installstats::ReleaseMemory(block);
}

TEST_F(GrowableBufferTest, ATerminatedTextKeepsItsTerminatorLast) {
  GrowableBuffer<char> text;
  ASSERT_TRUE(text.AppendTerminated("ab", 2));
  ASSERT_TRUE(text.AppendTerminated("", 0));
  ASSERT_TRUE(text.AppendTerminated("c", 1));
  EXPECT_EQ(std::string(text.Data(), text.Size()), std::string("abc\0", 4));
  failing_allocation::FailAllocation(failing_allocation::Allocations() + 1,
                                     failing_allocation::Failure::kFromThenOn);
  std::string longer(text.Capacity(), 'x');
  EXPECT_FALSE(text.AppendTerminated(longer.data(), longer.size()));
  EXPECT_EQ(std::string(text.Data(), text.Size()), std::string("abc\0", 4));
}

}  // namespace
