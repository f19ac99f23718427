// Many threads creating, walking and freeing their own sets at once. Each
// thread scripts its own platform, so a set that picked up another thread's
// data, or a race inside the library, shows (the latter under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "failing_allocation.h"
#include "fake_platform.h"
#include "installstats.h"
#include "utf16_bytes.h"

namespace {

constexpr int kThreads = 16;
constexpr int kIterations = 300;

std::u16string TextOf(const StatsChar* text) {
  return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"<null>";
}

// Runs the host's sequence kIterations times; returns the number of wrong results.
int RunHost(int thread_index) {
  std::u16string folder =
      u"C:\\Quelt" + std::u16string(static_cast<std::size_t>(thread_index), u'x');
  std::u16string value = u"value-" + std::u16string(1, static_cast<char16_t>(u'A' + thread_index));
  fake_platform::Script script;
  script.query_bytes = test_text::Utf16LeByteVector(folder + u'\0');
  script.ini_text = value;

  int wrong = 0;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    fake_platform::Reset(script);
    std::int32_t mode = iteration % 4 == 0 ? 0 : 1;
    Stats* stats = CreateStats(mode);
    if (stats == nullptr) {
      ++wrong;
      continue;
    }
    StatsItem item{};
    if (mode == 1) {
      wrong += GetNextStatsItem(stats, &item) ? 0 : 1;
      wrong += TextOf(item.name) == u"TestID" ? 0 : 1;
      wrong += TextOf(item.value) == value ? 0 : 1;
      wrong += fake_platform::Recorded().read_path == folder + u"\\quelt5.ini" ? 0 : 1;
    }
    wrong += GetNextStatsItem(stats, &item) ? 1 : 0;
    wrong += FreeStats(stats) ? 0 : 1;
    const fake_platform::Record& record = fake_platform::Recorded();
    wrong += record.closes == record.opens && record.stray_handles == 0 ? 0 : 1;
  }
  return wrong;
}

TEST(ThreadsTest, SetsOnManyThreadsAtOnceStayApart) {
  failing_allocation::Reset();
  std::atomic<int> ready{0};
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([index, &ready, &wrong] {
      // Start together, so that the runs overlap.
      ++ready;
      while (ready.load() < kThreads) {
        std::this_thread::yield();
      }
      wrong[static_cast<std::size_t>(index)] = RunHost(index);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int index = 0; index < kThreads; ++index) {
    EXPECT_EQ(wrong[static_cast<std::size_t>(index)], 0) << "thread " << index;
  }
  EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
  EXPECT_GE(failing_allocation::Allocations(), static_cast<std::size_t>(kThreads * kIterations));
}

}  // namespace
