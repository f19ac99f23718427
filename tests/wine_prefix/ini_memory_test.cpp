// The memory an INI read takes does not grow with the file, its lines or the
// value: each file here holds 16 MiB of what a reader that kept lines or the
// file whole would keep, and the read stays under a mebibyte. Links the test
// allocator, which counts the blocks the library takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "platform/platform.h"
#include "prefix_tree.h"
#include "utf16_bytes.h"

namespace {

constexpr std::size_t kSixteenMebibytes = 16u << 20;

std::string ShortLines(const std::string& section) {
  std::string lines = "[" + section + "]\n";
  for (int i = 0; lines.size() < kSixteenMebibytes; ++i) {
    lines += "key" + std::to_string(i) + "=value\n";
  }
  return lines;
}

std::string Utf16Le(const std::string& ascii) {
  return test_text::kUtf16LeMark +
         test_text::Utf16LeBytes(std::u16string(ascii.begin(), ascii.end()));
}

TEST(IniMemory, PeakStaysUnderAMebibyte) {
  const std::string product = "[Common]\nCompatibleInstall=5.2\n";
  const std::string long_value(kSixteenMebibytes, 'v');
  struct Case {
    const char* what;
    std::string file;
    std::u16string expected;
  } cases[] = {
      {"many short lines", ShortLines("Other") + product, u"5.2"},
      {"many short UTF-16 lines", Utf16Le(ShortLines("Other") + product), u"5.2"},
      {"a 16 MiB section line",
       "[" + std::string(kSixteenMebibytes, 's') + "]\nCompatibleInstall=no\n" + product, u"5.2"},
      {"a 16 MiB value", "[Common]\nCompatibleInstall=" + long_value + "\n",
       std::u16string(519, u'v')},
  };
  prefix_tree::PrefixTree tree;
  tree.Prefix();
  prefix_tree::EnvironmentGuard environment;
  environment.Set("WINEPREFIX", tree.Path(""));
  for (const Case& c : cases) {
    tree.File("drive_c/quelt5.ini", c.file);
    std::vector<char16_t> buffer(520);
    failing_allocation::Reset();
    std::uint32_t count = installstats::platform::ReadProfileString(
        u"Common", u"CompatibleInstall", u"", buffer.data(), 520, u"C:\\quelt5.ini");
    std::ptrdiff_t peak = failing_allocation::PeakBytes();
    std::cout << c.what << ": peak " << peak << " bytes\n";
    EXPECT_EQ(std::u16string(buffer.data(), count), c.expected) << c.what;
    EXPECT_LT(peak, 1 << 20) << c.what;
    EXPECT_EQ(failing_allocation::LiveBlocks(), 0) << c.what;
  }
}

}  // namespace
