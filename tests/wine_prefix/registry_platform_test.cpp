// The registry operations on prefixes made here: wherever the prefix or its
// system.reg is missing, damaged, huge or not a regular file, opening the
// product's key gives "absent" at once, with nothing left open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_view.h"
#include "prefix_tree.h"
#include "utf16_bytes.h"

namespace {

namespace platform = installstats::platform;
namespace fs = std::filesystem;

constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";

const std::string kRegistry =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win32\n\n"
    "[Software\\\\QUELT Software\\\\Quelt] 1797958643\n#time=1dd923583fd3a3e\n"
    "\"DataFolder\"=\"C:\\\\Quelt\"\n";

// One variable set, or unset, for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
      guard_.Set(name, *value);
    } else {
      guard_.Unset(name);
    }
  }

 private:
  prefix_tree::EnvironmentGuard guard_;
};

class RegistryPrefix : public ::testing::Test {
 public:
  static void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // Opens the product's key and reads its folder value; the status of the
  // open, or of the query when the open succeeded.
  static platform::Status OpenAndQuery(std::vector<std::uint8_t>* data = nullptr) {
    platform::RegistryKey key = nullptr;
    platform::Status status = platform::OpenMachineKey(kProductKey, &key);
    if (status != platform::kSuccess) {
      return status;
    }
    std::vector<std::uint8_t> buffer(1040);
    std::uint32_t type = 0;
    std::uint32_t size = 1040;
    status = platform::QueryKeyValue(key, u"DataFolder", &type, buffer.data(), &size);
    platform::CloseMachineKey(key);
    if (status == platform::kSuccess && data != nullptr) {
      data->assign(buffer.begin(), buffer.begin() + size);
    }
    return status;
  }

  prefix_tree::PrefixTree tree_;
  const fs::path root_ = tree_.Root();
};

TEST_F(RegistryPrefix, AWellFormedFileGivesTheValue) {
  Write(root_ / "system.reg", kRegistry);
  ScopedVariable prefix("WINEPREFIX", root_.string());
  std::vector<std::uint8_t> data;
  ASSERT_EQ(OpenAndQuery(&data), platform::kSuccess);
  EXPECT_EQ(data, test_text::Utf16LeByteVector(std::u16string(u"C:\\Quelt", 9)));
}

TEST_F(RegistryPrefix, NoReadableFileMeansNoKey) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
  };
  const Case cases[] = {
      {"no system.reg", [](const fs::path&) {}},
      {"an empty file", [](const fs::path& file) { Write(file, ""); }},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
      {"a link to itself", [](const fs::path& file) { fs::create_symlink(file, file); }},
      {"a dangling link", [](const fs::path& file) { fs::create_symlink("missing.reg", file); }},
      {"garbage",
       [](const fs::path& file) {
         std::mt19937 random(7);
         std::string bytes(1 << 20, '\0');
         for (char& byte : bytes) {
           byte = static_cast<char>(random());
         }
         Write(file, bytes);
       }},
      {"the product's section cut short",
       [](const fs::path& file) { Write(file, kRegistry.substr(0, kRegistry.find(']'))); }},
  };
  ScopedVariable prefix("WINEPREFIX", root_.string());
  for (const Case& c : cases) {
    fs::path file = root_ / "system.reg";
    c.make(file);
    EXPECT_EQ(OpenAndQuery(), platform::kFileNotFound) << c.what;
    fs::remove_all(file);
  }
}

TEST_F(RegistryPrefix, AMissingPrefixMeansNoKey) {
  ScopedVariable prefix("WINEPREFIX", (root_ / "no such prefix").string());
  EXPECT_EQ(OpenAndQuery(), platform::kFileNotFound);
}

TEST_F(RegistryPrefix, WithoutWineprefixTheHomePrefixIsRead) {
  ScopedVariable home("HOME", root_.string());
  for (const std::optional<std::string>& unset :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedVariable prefix("WINEPREFIX", unset);
    EXPECT_EQ(OpenAndQuery(), platform::kFileNotFound);
    Write(root_ / ".wine" / "system.reg", kRegistry);
    EXPECT_EQ(OpenAndQuery(), platform::kSuccess);
    fs::remove_all(root_ / ".wine");
  }
  ScopedVariable prefix("WINEPREFIX", std::nullopt);
  ScopedVariable no_home("HOME", std::nullopt);
  EXPECT_EQ(OpenAndQuery(), platform::kFileNotFound);
}

// A key opened in a named view: the 32-bit one is what the product's lookup
// sees, the 64-bit one the keys as they are.
TEST_F(RegistryPrefix, EachViewOpensItsOwnKey) {
  const std::string sections =
      "[Software\\\\QUELT Software\\\\Quelt] 1\n\"DataFolder\"=\"C:\\\\Decoy64\"\n"
      "[Software\\\\Wow6432Node\\\\QUELT Software\\\\Quelt] 1\n\"DataFolder\"=\"C:\\\\Quelt\"\n";
  struct Case {
    const char* arch;
    platform::RegistryView view;
    std::string folder;
  };
  const Case cases[] = {
      {"win64", platform::RegistryView::k32, "C:\\Quelt"},
      {"win64", platform::RegistryView::k64, "C:\\Decoy64"},
      {"win32", platform::RegistryView::k32, "C:\\Decoy64"},
      {"win32", platform::RegistryView::k64, "C:\\Decoy64"},
  };
  ScopedVariable prefix("WINEPREFIX", root_.string());
  for (const Case& c : cases) {
    Write(root_ / "system.reg",
          "WINE REGISTRY Version 2\n#arch=" + std::string(c.arch) + "\n\n" + sections);
    platform::RegistryKey key = nullptr;
    ASSERT_EQ(platform::OpenMachineKeyInView(kProductKey, c.view, &key), platform::kSuccess);
    std::vector<std::uint8_t> data(1040);
    std::uint32_t type = 0;
    std::uint32_t size = 1040;
    EXPECT_EQ(platform::QueryKeyValue(key, u"DataFolder", &type, data.data(), &size),
              platform::kSuccess);
    platform::CloseMachineKey(key);
    std::string folder;
    for (std::uint32_t i = 0; i + 2 < size; i += 2) {
      folder += static_cast<char>(data[i]);
    }
    EXPECT_EQ(folder, c.folder) << c.arch
                                << (c.view == platform::RegistryView::k32 ? " 32" : " 64");
  }
}

// 100 MB of other keys, with the product's key at the end: read whole, in
// one pass, for a key that is there and one that is not. The file is made
// once per build tree, and reused.
TEST(RegistryLargeFile, AHundredMegabyteFileIsReadToTheEnd) {
  const fs::path prefix = fs::path(INSTALLSTATS_TEST_LARGE) / "hundred-megabytes";
  const fs::path file = prefix / "system.reg";
  const fs::path done = prefix / "complete";
  if (!fs::exists(done)) {
    fs::create_directories(prefix);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "WINE REGISTRY Version 2\n#arch=win32\n\n";
    std::string block;
    for (int i = 0; i < 1000; ++i) {
      block += "[Software\\\\Filler\\\\Key" + std::to_string(i) +
               "] 1797958643\n#time=1dd923583fd3a3e\n\"Value\"=hex:00,01,02,03,04,05,06,07,08,\\\n"
               "  09,0a,0b,0c,0d,0e,0f\n\"Text\"=\"" +
               std::string(20, 'x') + "\"\n\n";
    }
    for (std::size_t written = 0; written < 100u << 20; written += block.size()) {
      out << block;
    }
    out << kRegistry.substr(kRegistry.find("[Software"));
    out.close();
    std::ofstream(done) << "made\n";
  }
  ScopedVariable variable("WINEPREFIX", prefix.string());
  platform::RegistryKey key = nullptr;
  EXPECT_EQ(platform::OpenMachineKey(u"Software\\QUELT Software\\Absent", &key),
            platform::kFileNotFound);
  EXPECT_EQ(RegistryPrefix::OpenAndQuery(), platform::kSuccess);
}

// Memory follows the number of sections, never the size of a key's body or
// of a line: the product's key, or Software above it, holding 48 MB of
// values, and a value line of 48 MB, take less than a megabyte to open and
// query.
TEST_F(RegistryPrefix, MemoryDoesNotGrowWithBodiesOrLines) {
  const std::string product = kRegistry.substr(kRegistry.find("[Software"));
  const std::string header = kRegistry.substr(0, kRegistry.find("[Software"));
  std::string values;
  for (int i = 0; values.size() < (1u << 20); ++i) {
    values += "\"Value" + std::to_string(i) + "\"=\"" + std::string(100, 'v') + "\"\n";
  }
  struct Case {
    const char* what;
    std::string before;  // between the header and the product's section
    std::string within;  // in the product's section, after its values
    int copies;          // of each
  };
  const Case cases[] = {
      {"under the product's key", "", values, 48},
      {"under Software", "[Software] 1797958643\n" + values, "", 48},
      {"in one value line", "", "\"Long\"=\"" + std::string(48u << 20, 'l') + "\"\n", 1},
  };
  ScopedVariable prefix("WINEPREFIX", root_.string());
  for (const Case& c : cases) {
    {
      std::ofstream out(root_ / "system.reg", std::ios::binary | std::ios::trunc);
      out << header;
      for (int copy = 0; copy < c.copies; ++copy) {
        out << c.before;
      }
      out << product;
      for (int copy = 0; copy < c.copies; ++copy) {
        out << c.within;
      }
    }
    failing_allocation::Reset();
    std::vector<std::uint8_t> data;
    EXPECT_EQ(OpenAndQuery(&data), platform::kSuccess) << c.what;
    EXPECT_EQ(data.size(), 18u) << c.what;
    EXPECT_LT(failing_allocation::PeakBytes(), 1 << 20) << c.what;
    EXPECT_EQ(failing_allocation::LiveBlocks(), 0) << c.what;
  }
}

// A section line of any length is read: the product's, padded with 2 MiB
// of blanks after its time stamp, names the key, as Wine reads it; the
// padding streams by.
TEST_F(RegistryPrefix, ASectionLineOfTwoMebibytesNamesItsKey) {
  std::string text = kRegistry;
  text.insert(text.find('\n', text.find("[Software")), std::string(2u << 20, ' '));
  Write(root_ / "system.reg", text);
  ScopedVariable prefix("WINEPREFIX", root_.string());
  failing_allocation::Reset();
  EXPECT_EQ(OpenAndQuery(), platform::kSuccess);
  EXPECT_LT(failing_allocation::PeakBytes(), 1 << 20) << "the padding is not kept";
}

}  // namespace
