// CreateStats(1) with each of the stand-in's system calls failing in turn,
// once and from then on, on the prefixes of the allocation sweep (a 32-bit
// and a 64-bit one, the product's key reached through a link, and one whose
// link leads into user.reg). A call that cannot read system.reg (or that
// user.reg) fails the set (null), never gives "not installed"; one that
// cannot read the INI file gives the default, an empty setting, as
// GetPrivateProfileStringW does; a failed getenv is an unset variable, so
// that $HOME/.wine is read. Nothing leaks, neither memory nor descriptors.
// A query that finds the file changed and reads it again fails the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "failing_allocation.h"
#include "failing_system_calls.h"
#include "installstats.h"
#include "platform/platform.h"
#include "prefix_tree.h"
#include "product_prefix.h"
#include "utf16_bytes.h"

namespace {

using failing_system_calls::Failure;
using prefix_tree::ProductPrefix;

constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";

// The registry's own reads take a read error of system.reg met during the
// pass as an absent key, which gives "not installed"; while they do, the
// rows of such an error allow that too. False holds the rule alone.
constexpr bool kHiveReadErrorTakenAsAbsent = false;

// The setting of the prefix below $HOME/.wine, which has the INI file and
// not the product's key.
const std::u16string kHomeSetting = u"home";

// What CreateStats(1) gave.
struct Outcome {
  enum class Kind { kNull, kNotInstalled, kInstalled } kind;
  std::u16string setting;  // for kInstalled
  bool operator<(const Outcome& other) const {
    return kind != other.kind ? kind < other.kind : setting < other.setting;
  }
  bool operator==(const Outcome& other) const {
    return kind == other.kind && setting == other.setting;
  }
};

const Outcome kNull{Outcome::Kind::kNull, u""};
const Outcome kNotInstalled{Outcome::Kind::kNotInstalled, u""};
const Outcome kCorrect{Outcome::Kind::kInstalled, prefix_tree::kProductSetting};
const Outcome kDefault{Outcome::Kind::kInstalled, u""};
const Outcome kHome{Outcome::Kind::kInstalled, kHomeSetting};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  switch (outcome.kind) {
    case Outcome::Kind::kNull:
      *out << "null";
      return;
    case Outcome::Kind::kNotInstalled:
      *out << "not installed";
      return;
    case Outcome::Kind::kInstalled:
      *out << "TestID " << testing::PrintToString(outcome.setting);
      return;
  }
}

std::string Words(const std::set<Outcome>& outcomes) {
  std::string words;
  for (const Outcome& outcome : outcomes) {
    words += (words.empty() ? "" : " or ") + testing::PrintToString(outcome);
  }
  return words;
}

struct Attempt {
  Outcome outcome;
  bool leaked_memory;
  std::size_t open_descriptors;
};

Attempt CreateStatsOnce(std::size_t number, Failure failure) {
  failing_allocation::Reset();
  failing_system_calls::Reset();
  failing_system_calls::FailCall(number, failure);
  Stats* stats = CreateStats(1);
  failing_system_calls::FailCall(0);
  Outcome outcome = kNull;
  if (stats != nullptr) {
    StatsItem item{};
    outcome = kNotInstalled;
    if (GetNextStatsItem(stats, &item)) {
      outcome = Outcome{Outcome::Kind::kInstalled,
                        item.value == nullptr ? u"(null)" : std::u16string(item.value)};
    }
    FreeStats(stats);
  }
  return Attempt{outcome, failing_allocation::LiveBlocks() != 0,
                 failing_system_calls::OpenDescriptors()};
}

// What the first failed call of a run may give, by what it was about and
// whether it came before the INI read's look for the prefix (the second
// getenv of the run), which follows the registry's reads.
std::set<Outcome> Allowed(Failure failure) {
  const auto& log = failing_system_calls::Log();
  std::size_t variables = 0;
  const failing_system_calls::Call* failed = nullptr;
  for (const auto& call : log) {
    if (call.failed) {
      failed = &call;
      break;
    }
    variables += call.function == "getenv" ? 1 : 0;
  }
  const bool once = failure == Failure::kOnce;
  if (failed->function == "getenv") {
    // Unset: the registry's read finds $HOME/.wine, which lacks the key; the
    // INI read's finds the file there, or, from then on, no prefix at all.
    return variables == 0 ? std::set<Outcome>{kNotInstalled}
           : once         ? std::set<Outcome>{kHome}
                          : std::set<Outcome>{kDefault};
  }
  const bool registry = variables == 1;
  const bool closing = failed->function == "close" || failed->function == "closedir";
  if (once && (closing || failed->function == "clock_gettime" || failed->function == "getrandom")) {
    return {kCorrect};
  }
  if (registry) {
    // From then on, the INI file can fail too, once the key is read.
    std::set<Outcome> allowed = {kNull, kCorrect};
    if (!once) {
      allowed.insert(kDefault);
    }
    if (kHiveReadErrorTakenAsAbsent) {
      allowed.insert(kNotInstalled);
    }
    return allowed;
  }
  return {kCorrect, kDefault};
}

class StandInSystemCalls : public testing::TestWithParam<ProductPrefix> {
 protected:
  void SetUp() override {
    prefix_tree::MakeProductPrefix(tree_, "prefix", GetParam());
    tree_.Prefix("home/.wine");
    tree_.File("home/.wine/system.reg", "WINE REGISTRY Version 2\n");
    tree_.File("home/.wine/drive_c/Quelt/quelt5.ini", "[Common]\nCompatibleInstall=home\n");
    environment_.Set("WINEPREFIX", tree_.Path("prefix"));
    environment_.Set("HOME", tree_.Path("home"));
    // A file changed in the last 100 ms is read more than once; one that
    // has settled makes the same calls in every run.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  prefix_tree::PrefixTree tree_;
  prefix_tree::EnvironmentGuard environment_;
};

TEST_P(StandInSystemCalls, EveryFailedCallGivesAnAllowedOutcome) {
  const Attempt unfailed = CreateStatsOnce(0, Failure::kOnce);
  ASSERT_EQ(unfailed.outcome, kCorrect);
  const std::size_t calls = failing_system_calls::Calls();
  ASSERT_GT(calls, 0u);
  for (Failure failure : {Failure::kOnce, Failure::kFromThenOn}) {
    const char* how = failure == Failure::kOnce ? "once" : "from then on";
    const std::size_t runs =
        failing_system_calls::SweepCalls(failure, [&](std::size_t number, Failure) {
          const Attempt run = CreateStatsOnce(number, failure);
          if (failing_system_calls::FailedCalls() == 0) {
            return;
          }
          const failing_system_calls::Call& call = failing_system_calls::Log()[number - 1];
          const std::string what = "call " + std::to_string(number) + " of " +
                                   std::to_string(calls) + ", " + call.function + " of \"" +
                                   call.subject + "\", failing " + how;
          const std::set<Outcome> allowed = Allowed(failure);
          EXPECT_TRUE(allowed.count(run.outcome) != 0)
              << what << ": gave " << testing::PrintToString(run.outcome) << ", not "
              << Words(allowed);
          EXPECT_FALSE(run.leaked_memory) << what;
          EXPECT_EQ(run.open_descriptors, 0u) << what;
        });
    EXPECT_EQ(runs, calls + 1) << "every call failed once, " << how;
  }
}

// A query of a key whose file changed since it was opened looks the key up
// again in the files as they are now; with each call of that query failing in
// turn, it gives the value the file now holds or ERROR_REGISTRY_IO_FAILED,
// never "not found". A mebibyte of sections follows the key's, so that the
// query reads them from the file, not from what the pass left in memory.
TEST_P(StandInSystemCalls, AQueryOfAChangedFileGivesItsValueOrAReadError) {
  namespace platform = installstats::platform;
  const std::string file = std::string("prefix/") + GetParam().value_file;
  std::ifstream written(tree_.Path(file), std::ios::binary);
  std::string opened((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  const std::string folder = "\"DataFolder\"=\"C:\\\\Quelt\"\n";
  const std::size_t at = opened.rfind(folder);
  ASSERT_NE(at, std::string::npos);
  std::string changed = opened;
  changed.replace(at, folder.size(), "\"DataFolder\"=\"C:\\\\Other\"\n");
  std::string padding = "[Padding] 1797959245\n";
  while (padding.size() < (1u << 20)) {
    padding += "\"" + std::to_string(padding.size()) + "\"=\"" + std::string(64, 'x') + "\"\n";
  }
  opened += padding;
  changed += padding;
  const std::vector<std::uint8_t> other =
      test_text::Utf16LeByteVector(std::u16string(u"C:\\Other", 9));
  for (Failure failure : {Failure::kOnce, Failure::kFromThenOn}) {
    const char* how = failure == Failure::kOnce ? "once" : "from then on";
    const std::size_t runs =
        failing_system_calls::SweepCalls(failure, [&](std::size_t number, Failure) {
          failing_system_calls::Reset();
          tree_.File(file, opened);
          platform::RegistryKey key = nullptr;
          ASSERT_EQ(platform::OpenMachineKey(kProductKey, &key), platform::kSuccess);
          tree_.File(file, changed);
          failing_system_calls::Reset();
          failing_system_calls::FailCall(number, failure);
          std::vector<std::uint8_t> data(64);
          std::uint32_t type = 0;
          std::uint32_t size = static_cast<std::uint32_t>(data.size());
          const platform::Status status =
              platform::QueryKeyValue(key, u"DataFolder", &type, data.data(), &size);
          failing_system_calls::FailCall(0);
          platform::CloseMachineKey(key);
          data.resize(status == platform::kSuccess ? size : 0);
          const std::string what = number <= failing_system_calls::Calls()
                                       ? "call " + std::to_string(number) + ", " +
                                             failing_system_calls::Log()[number - 1].function +
                                             ", failing " + how
                                       : "no call failing";
          EXPECT_TRUE(
              (status == platform::kSuccess && data == other) ||
              (status == platform::kRegistryIoFailed && failing_system_calls::FailedCalls() != 0))
              << what << ": status " << status;
          EXPECT_EQ(failing_system_calls::OpenDescriptors(), 0u) << what;
        });
    EXPECT_GT(runs, 1u) << how;
  }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, StandInSystemCalls,
                         testing::ValuesIn(prefix_tree::kProductPrefixes),
                         [](const testing::TestParamInfo<ProductPrefix>& prefix_info) {
                           return std::string(prefix_info.param.name);
                         });

}  // namespace
