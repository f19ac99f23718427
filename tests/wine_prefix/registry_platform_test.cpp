// The registry operations on prefixes made here: wherever the prefix or its
// system.reg is missing, damaged, huge or not a regular file, opening the
// product's key gives "absent" at once, with nothing left open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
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

// No system.reg that is a readable registry, or no prefix at all: the key
// is absent.
TEST_F(RegistryPrefix, NoReadableFileMeansNoKey) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
    const char* prefix = "";  // WINEPREFIX, inside the tree
  };
  const Case cases[] = {
      {"no such prefix", [](const fs::path& file) { Write(file, kRegistry); }, "no such prefix"},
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
  for (const Case& c : cases) {
    ScopedVariable prefix("WINEPREFIX", (root_ / c.prefix).string());
    fs::path file = root_ / "system.reg";
    c.make(file);
    EXPECT_EQ(OpenAndQuery(), platform::kFileNotFound) << c.what;
    fs::remove_all(file);
  }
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

// What a query writes into a buffer of each size, as Wine writes it: the
// value when it fits exactly, ERROR_MORE_DATA with the full size and nothing
// written when it is one byte over, and a text value (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ) not ending in a NUL unit given a NUL unit after its data
// when two bytes are to spare, but not when one is. Never a byte past the
// buffer.
TEST_F(RegistryPrefix, EachBufferSizeGetsWhatWineWritesIntoIt) {
  Write(root_ / "system.reg",
        "WINE REGISTRY Version 2\n#arch=win32\n\n[Software\\\\Contract\\\\Sizes] 1797959333\n"
        "\"even\"=hex(1):43,00,3a,00,5c,00,51,00\n"
        "\"odd\"=hex(1):43,00,3a,00,5c,00,51,00,5c\n"
        "\"terminated\"=\"C:\\\\Q\"\n"
        "\"one\"=hex(1):43\n"
        "\"nul-pair-at-odd-end\"=hex(1):43,00,00\n"
        "\"expand\"=hex(2):25,00,50,00,25,00\n"
        "\"multi-odd\"=hex(7):41,00,00,00,42,00,00,00,43\n"
        "\"binary\"=hex:00,01,5c,22,ff\n");
  ScopedVariable prefix("WINEPREFIX", root_.string());
  struct Case {
    const char* rule;
    const char16_t* name;
    std::uint32_t buffer_bytes;
    platform::Status status;
    std::uint32_t size;
    std::string written;  // hex, up to the last byte that differs from the guard
  };
  const Case cases[] = {
      {"one byte short", u"even", 7, platform::kMoreData, 8, ""},
      {"exact fit", u"even", 8, platform::kSuccess, 8, "43003a005c005100"},
      {"one spare byte: no terminator", u"even", 9, platform::kSuccess, 8, "43003a005c005100"},
      {"two spare bytes: a terminator", u"even", 10, platform::kSuccess, 8, "43003a005c0051000000"},
      {"odd size, one byte short", u"odd", 8, platform::kMoreData, 9, ""},
      {"odd size, exact fit", u"odd", 9, platform::kSuccess, 9, "43003a005c0051005c"},
      {"odd size, one spare byte", u"odd", 10, platform::kSuccess, 9, "43003a005c0051005c"},
      {"odd size, two spare bytes", u"odd", 11, platform::kSuccess, 9, "43003a005c0051005c0000"},
      {"terminated, one byte short", u"terminated", 9, platform::kMoreData, 10, ""},
      {"terminated, exact fit", u"terminated", 10, platform::kSuccess, 10, "43003a005c0051000000"},
      {"terminated: none added", u"terminated", 14, platform::kSuccess, 10, "43003a005c0051000000"},
      {"no buffer bytes", u"one", 0, platform::kMoreData, 1, ""},
      {"one byte, one spare", u"one", 2, platform::kSuccess, 1, "43"},
      {"one byte, two spare", u"one", 3, platform::kSuccess, 1, "430000"},
      {"ends in two NUL bytes", u"nul-pair-at-odd-end", 7, platform::kSuccess, 3, "430000"},
      {"expand string, one spare", u"expand", 7, platform::kSuccess, 6, "250050002500"},
      {"expand string, two spare", u"expand", 8, platform::kSuccess, 6, "2500500025000000"},
      {"multi string, one spare", u"multi-odd", 10, platform::kSuccess, 9, "410000004200000043"},
      {"multi string, two spare", u"multi-odd", 11, platform::kSuccess, 9,
       "4100000042000000430000"},
      {"binary: never a terminator", u"binary", 7, platform::kSuccess, 5, "00015c22ff"},
  };
  constexpr std::uint8_t kGuard = 0xa5;
  platform::RegistryKey key = nullptr;
  ASSERT_EQ(platform::OpenMachineKey(u"Software\\Contract\\Sizes", &key), platform::kSuccess);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> buffer(c.buffer_bytes + 8, kGuard);
    std::uint32_t type = 0;
    std::uint32_t size = c.buffer_bytes;
    EXPECT_EQ(platform::QueryKeyValue(key, c.name, &type, buffer.data(), &size), c.status)
        << c.rule;
    EXPECT_EQ(size, c.size) << c.rule;
    std::size_t end = buffer.size();
    while (end > 0 && buffer[end - 1] == kGuard) {
      --end;
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string written;
    for (std::size_t i = 0; i < end; ++i) {
      written += kDigits[buffer[i] >> 4];
      written += kDigits[buffer[i] & 15];
    }
    EXPECT_EQ(written, c.written) << c.rule;
  }
  platform::CloseMachineKey(key);
}

// Value names and forms as Wine wrote them (these lines are its own): the
// key's default value is "@", names match with Wine's letter case folding
// (not every pair a full Unicode folding makes), a name given twice is the
// later line's, and dword data is little-endian whatever the form.
TEST_F(RegistryPrefix, ValuesAreFoundAndDecodedAsWineReadsThem) {
  Write(root_ / "system.reg",
        "WINE REGISTRY Version 2\n#arch=win32\n\n[Software\\\\Contract\\\\Values] 1798188160\n"
        "#time=1dd944be6d03b9e\n"
        "@=\"d\"\n"
        "\"other\"=\"o\"\n"
        "\"Mixed\"=\"m\"\n"
        "\"\\xc9t\\xc9\"=\"e\"\n"
        "\"\\x3a3igma\"=\"s\"\n"
        "\"s-long-\\x17f\"=\"l\"\n"
        "\"kelvin-\\x212a\"=\"k\"\n"
        "\"dotless-\\x131\"=\"i\"\n"
        "\"\\xff21\"=\"f\"\n"
        "\"twice\"=\"first\"\n"
        "\"twice\"=\"second\"\n"
        "\"dword\"=dword:12345678\n"
        "\"dword-3\"=hex(4):78,56,34\n");
  ScopedVariable prefix("WINEPREFIX", root_.string());
  struct Case {
    const char* rule;
    const char16_t* name;
    platform::Status status;
    std::uint32_t type;
    std::string data;  // the bytes stored
  };
  const auto text = [](const std::u16string& units) {
    return test_text::Utf16LeBytes(units + u'\0');
  };
  const Case cases[] = {
      {"the default value is @", u"", platform::kSuccess, 1, text(u"d")},
      {"a named value", u"other", platform::kSuccess, 1, text(u"o")},
      {"ASCII upper case", u"MIXED", platform::kSuccess, 1, text(u"m")},
      {"ASCII lower case", u"mixed", platform::kSuccess, 1, text(u"m")},
      {"Latin-1 letters fold", u"\u00e9T\u00e9", platform::kSuccess, 1, text(u"e")},
      {"Greek letters fold", u"\u03c3IGMA", platform::kSuccess, 1, text(u"s")},
      {"final sigma does not", u"\u03c2igma", platform::kFileNotFound, 0, ""},
      {"long s is no s", u"s-long-s", platform::kFileNotFound, 0, ""},
      {"the Kelvin sign is no k", u"kelvin-k", platform::kFileNotFound, 0, ""},
      {"dotless i is no i", u"dotless-i", platform::kFileNotFound, 0, ""},
      {"full-width letters fold", u"\uff41", platform::kSuccess, 1, text(u"f")},
      {"the later of two lines", u"twice", platform::kSuccess, 1, text(u"second")},
      {"dword: little-endian", u"dword", platform::kSuccess, 4, "\x78\x56\x34\x12"},
      {"dword as hex(4): as stored", u"dword-3", platform::kSuccess, 4, "\x78\x56\x34"},
  };
  platform::RegistryKey key = nullptr;
  ASSERT_EQ(platform::OpenMachineKey(u"Software\\Contract\\Values", &key), platform::kSuccess);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> buffer(1040);
    std::uint32_t type = 0;
    std::uint32_t size = 1040;
    ASSERT_EQ(platform::QueryKeyValue(key, c.name, &type, buffer.data(), &size), c.status)
        << c.rule;
    if (c.status == platform::kSuccess) {
      EXPECT_EQ(type, c.type) << c.rule;
      EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), c.data) << c.rule;
    }
  }
  platform::CloseMachineKey(key);
}

// The view of a 32-bit process on a 64-bit prefix, as Wine gives it: a key
// with a Wow6432Node subkey stands for that subkey, wherever it lies, and a
// step that names Wow6432Node itself stays there; below Software\Classes, a
// subkey missing from its Wow6432Node comes from the 64-bit view, one level
// deep only.
TEST_F(RegistryPrefix, TheThirtyTwoBitViewIsRedirectedAsWineRedirectsIt) {
  Write(root_ / "system.reg",
        "WINE REGISTRY Version 2\n#arch=win64\n\n"
        "[Software\\\\Classes\\\\Contract Both] 1\n\"v\"=\"64\"\n"
        "[Software\\\\Classes\\\\Contract Deep\\\\B] 1\n\"v\"=\"64\"\n"
        "[Software\\\\Classes\\\\Contract Shared\\\\Sub] 1\n\"v\"=\"64\"\n"
        "[Software\\\\Classes\\\\Wow6432Node\\\\Contract Both] 1\n\"v\"=\"32\"\n"
        "[Software\\\\Classes\\\\Wow6432Node\\\\Contract Deep\\\\A] 1\n\"v\"=\"32\"\n"
        "[System\\\\Contract\\\\WowChild\\\\Wow6432Node] 1\n\"v\"=\"node\"\n"
        "[System\\\\Contract\\\\WowChild\\\\Wow6432Node\\\\Sub] 1\n\"v\"=\"32\"\n");
  ScopedVariable prefix("WINEPREFIX", root_.string());
  struct Case {
    const char16_t* key;
    const char* value;  // empty: the key cannot be opened
  };
  const Case cases[] = {
      {u"System\\Contract\\WowChild\\Wow6432Node\\Sub", "32"},
      {u"System\\Contract\\WowChild\\Wow6432Node\\Wow6432Node\\Sub", ""},
      {u"Software\\Classes\\Contract Both", "32"},
      {u"Software\\Classes\\Contract Shared\\Sub", "64"},
      {u"Software\\Classes\\Contract Deep\\A", "32"},
      {u"Software\\Classes\\Contract Deep\\B", ""},
  };
  for (const Case& c : cases) {
    const std::string key_text(c.key, c.key + std::char_traits<char16_t>::length(c.key));
    platform::RegistryKey key = nullptr;
    const platform::Status opened = platform::OpenMachineKey(c.key, &key);
    if (*c.value == 0) {
      EXPECT_EQ(opened, platform::kFileNotFound) << key_text;
      continue;
    }
    ASSERT_EQ(opened, platform::kSuccess) << key_text;
    std::vector<std::uint8_t> data(1040);
    std::uint32_t type = 0;
    std::uint32_t size = 1040;
    EXPECT_EQ(platform::QueryKeyValue(key, u"v", &type, data.data(), &size), platform::kSuccess)
        << key_text;
    platform::CloseMachineKey(key);
    const std::string value(c.value);
    EXPECT_EQ(std::string(data.begin(), data.begin() + size),
              test_text::Utf16LeBytes(std::u16string(value.begin(), value.end()) + u'\0'))
        << key_text;
  }
}

// Bytes this process has read through read() and its kin so far, from
// /proc/self/io; 0 when that cannot be read.
std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uint64_t count = 0;
  while (io >> field >> count) {
    if (field == "rchar:") {
      return count;
    }
  }
  return 0;
}

// 100 MB of other keys, with the product's key at the end: read to the end
// in one pass, for a key that is there and one that is not, each read taking
// the file's bytes once and not again.
TEST_F(RegistryPrefix, AHundredMegabyteFileIsReadToTheEndInOnePass) {
  {
    std::ofstream out(root_ / "system.reg", std::ios::binary | std::ios::trunc);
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
  }
  const auto size = static_cast<std::uint64_t>(fs::file_size(root_ / "system.reg"));
  ScopedVariable variable("WINEPREFIX", root_.string());
  ASSERT_NE(BytesReadSoFar(), 0u) << "no count of bytes read in /proc/self/io";
  // A file changed in the last 100 ms is read again to be sure it held
  // still; this one has.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));

  std::uint64_t before = BytesReadSoFar();
  platform::RegistryKey key = nullptr;
  EXPECT_EQ(platform::OpenMachineKey(u"Software\\QUELT Software\\Absent", &key),
            platform::kFileNotFound);
  std::uint64_t read = BytesReadSoFar() - before;
  EXPECT_GE(read, size) << "an absent key is known only at the end";
  EXPECT_LT(read, size + size / 100) << "read more than once";

  before = BytesReadSoFar();
  EXPECT_EQ(OpenAndQuery(), platform::kSuccess);
  read = BytesReadSoFar() - before;
  EXPECT_GE(read, size - 4096) << "the product's key lies at the end";
  EXPECT_LT(read, size + size / 100) << "read more than once";
}

// Memory follows the number of sections, never the size of a key's body or
// of a line: the product's key, or Software above it, holding 48 MB of
// values, and a value line of 48 MB, take less than a megabyte to open and
// query.
TEST_F(RegistryPrefix, MemoryDoesNotGrowWithBodiesOrLinesOrSections) {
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
  // Sections of other keys, some on the product's path: what the pass
  // records does not grow with them either.
  std::string sections;
  for (int i = 0; sections.size() < (8u << 20); ++i) {
    sections += (i % 2 == 0 ? "[Software\\\\Vendor\\\\Key" : "[Software\\\\QUELT Software\\\\Key") +
                std::to_string(i) + "] 1797958643\n\"v\"=\"x\"\n";
  }
  const Case cases[] = {
      {"under the product's key", "", values, 48},
      {"under Software", "[Software] 1797958643\n" + values, "", 48},
      {"in many sections", sections, "", 1},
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
