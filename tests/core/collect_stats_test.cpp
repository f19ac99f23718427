// The collector against scripted registry data and INI text: what it reads,
// what path it hands on, what entry it makes, and that the key it opened is
// closed once on every path.
#include "collect/collect_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_allocation.h"
#include "fake_platform.h"
#include "utf16_bytes.h"

namespace {

using fake_platform::Call;
using fake_platform::Script;
namespace platform = installstats::platform;

constexpr std::uint32_t kTypeExpandString = 2;  // REG_EXPAND_SZ
constexpr std::uint32_t kTypeBinary = 3;        // REG_BINARY
// The Win32 code ERROR_ACCESS_DENIED; the case that uses it expects the same empty list as a key
// that is not found.
constexpr platform::Status kAccessDenied = 5;
// The leading backslash is the only separator between folder and file name, since PathIn adds
// none.
constexpr char16_t kIniFile[] = u"\\quelt5.ini";
constexpr char16_t kFolder[] = u"C:\\Quelt";  // n = 8 units
constexpr char16_t kIniValue[] = u"5.0.1";

// A REG_SZ value holding exactly these units (terminators spelled out), of
// their byte size unless extra_bytes adds stray bytes after them.
Script FolderValue(const std::u16string& units, std::vector<std::uint8_t> extra_bytes = {}) {
  Script script;
  script.query_bytes = test_text::Utf16LeByteVector(units);
  // One stray byte makes the size odd: u"D" followed by 'C' is 44 00 43, three bytes.
  script.query_bytes.insert(script.query_bytes.end(), extra_bytes.begin(), extra_bytes.end());
  script.ini_text = kIniValue;
  return script;
}

// The With functions take a script by value, change one field and return it, so they can be nested
// around FolderValue.
Script WithStatus(Script script, platform::Status status) {
  script.query_status = status;
  return script;
}

Script WithType(Script script, std::uint32_t type) {
  script.query_type = type;
  return script;
}

Script WithSize(Script script, std::uint32_t size) {
  script.query_size = size;
  return script;
}

Script WithIni(Script script, std::optional<std::u16string> text) {
  script.ini_text = std::move(text);
  return script;
}

// The script still carries a usable folder and INI text behind the failed open, so an empty list
// can only come from the open's status.
Script KeyAbsent(platform::Status status) {
  Script script = FolderValue(std::u16string(kFolder) + u'\0');
  script.open_status = status;
  return script;
}

std::u16string Units(std::size_t count, char16_t unit) {
  return std::u16string(count, unit);
}
// Built by count because a literal u"\0" converted to a string would stop at its first NUL and be
// empty.
std::u16string Nul(std::size_t count = 1) {
  return std::u16string(count, u'\0');
}
std::u16string Folder() {
  return kFolder;
}
// Plain concatenation, with nothing trimmed or normalized: an empty folder gives "\quelt5.ini",
// and a folder ending in a backslash gives two in a row.
std::u16string PathIn(const std::u16string& folder) {
  return folder + kIniFile;
}

// One row of the table. Together with the script's open status, ini_path selects which of three
// call sequences the test expects; value is compared only when ini_path is set.
struct CollectorCase {
  const char* name;
  Script script;
  std::optional<std::u16string> ini_path;  // unset: no entry and no INI read
  std::u16string value;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const CollectorCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<CollectorCase> Cases() {
  const std::u16string value = kIniValue;
  // With its terminator this is 520 units, or 1040 bytes, which fills the collector's buffer
  // exactly.
  const std::u16string full = Units(519, u'f');
  // The sizes sit on the edges of the 1040-byte buffer. ValueOver1040Bytes reports 1042, one unit
  // too many, and gives no entry. Size1040NoTerminator uses all 520 units as folder, so its path
  // of 520 + 11 = 531 units is longer than the buffer. Size3OneUnit has floor(3 / 2) = 1 whole
  // unit, so the third byte is dropped. Ini600UnitsCut puts a different letter after unit 519,
  // which shows that the text is cut at its end to leave room for the terminator.
  return {
      // No entry: the registry does not name a folder.
      {"KeyAbsent", KeyAbsent(platform::kFileNotFound), {}, {}},
      {"KeyNotOpened", KeyAbsent(kAccessDenied), {}, {}},
      {"ValueAbsent", WithStatus(FolderValue(Folder() + Nul()), platform::kFileNotFound), {}, {}},
      {"ValueOver1040Bytes",
       WithSize(WithStatus(FolderValue(Units(520, u'x')), platform::kMoreData), 1042),
       {},
       {}},
      {"ExpandableString", WithType(FolderValue(Folder() + Nul()), kTypeExpandString), {}, {}},
      {"Binary", WithType(FolderValue(Folder() + Nul()), kTypeBinary), {}, {}},

      // The folder is the first floor(size / 2) units, up to the first NUL.
      {"Size0", FolderValue(u""), PathIn(u""), value},
      {"Size1", FolderValue(u"", {'C'}), PathIn(u""), value},
      {"Size2Terminator", FolderValue(Nul()), PathIn(u""), value},
      {"Size2OneUnit", FolderValue(u"D"), PathIn(u"D"), value},
      {"Size3Terminator", FolderValue(Nul(), {'C'}), PathIn(u""), value},
      {"Size3OneUnit", FolderValue(u"D", {'C'}), PathIn(u"D"), value},
      {"WithTerminator", FolderValue(Folder() + Nul()), PathIn(Folder()), value},
      {"WithoutTerminator", FolderValue(Folder()), PathIn(Folder()), value},
      {"TwoTerminators", FolderValue(Folder() + Nul(2)), PathIn(Folder()), value},
      {"OddSizeNoTerminator", FolderValue(Folder(), {'X'}), PathIn(Folder()), value},
      {"OddSizeWithTerminator", FolderValue(Folder() + Nul(), {'X'}), PathIn(Folder()), value},
      {"TextAfterTerminator", FolderValue(Folder() + Nul() + u"D:\\Other" + Nul()),
       PathIn(Folder()), value},
      {"Size1040", FolderValue(full + Nul()), PathIn(full), value},
      {"Size1040NoTerminator", FolderValue(full + u"g"), PathIn(full + u"g"), value},
      {"TrailingBackslash", FolderValue(Folder() + u"\\" + Nul()), Folder() + u"\\\\quelt5.ini",
       value},

      // The value is the INI text as read into the 520-unit buffer.
      {"IniDefault", WithIni(FolderValue(Folder() + Nul()), {}), PathIn(Folder()), u""},
      {"Ini519Units", WithIni(FolderValue(Folder() + Nul()), Units(519, u'v')), PathIn(Folder()),
       Units(519, u'v')},
      {"Ini600UnitsCut", WithIni(FolderValue(Folder() + Nul()), Units(519, u'v') + Units(81, u'w')),
       PathIn(Folder()), Units(519, u'v')},
  };
}

// Counts allocations around each row. TearDown runs after the test body has ended, so the list is
// destroyed by then and a block still live is a leak.
class CollectorTest : public testing::TestWithParam<CollectorCase> {
 protected:
  void SetUp() override { failing_allocation::Reset(); }
  void TearDown() override { EXPECT_EQ(failing_allocation::LiveBlocks(), 0); }
};

TEST_P(CollectorTest, AddsTheEntryTheRegistryAndIniGive) {
  const CollectorCase& c = GetParam();
  fake_platform::Reset(c.script);
  {
    installstats::StatsEntryList list;
    ASSERT_TRUE(installstats::CollectStats(list));

    const fake_platform::Record& record = fake_platform::Recorded();
    EXPECT_EQ(record.stray_handles, 0);
    // These checks take opens as the number of keys handed out, not of attempts: after a failed
    // open it is 0, although calls still holds kOpen.
    EXPECT_EQ(record.opens, c.script.open_status == platform::kSuccess ? 1 : 0);
    EXPECT_EQ(record.closes, record.opens) << "the key is closed once whenever it was opened";
    if (c.script.open_status != platform::kSuccess) {
      EXPECT_EQ(record.calls, std::vector<Call>{Call::kOpen});
    } else if (!c.ini_path) {
      EXPECT_EQ(record.calls, (std::vector<Call>{Call::kOpen, Call::kQuery, Call::kClose}));
    } else {
      // The INI read comes between the query and the close, so the key stays open until the read
      // is done. Closing it earlier would give the same entry but fail here.
      EXPECT_EQ(record.calls,
                (std::vector<Call>{Call::kOpen, Call::kQuery, Call::kRead, Call::kClose}));
      EXPECT_EQ(record.read_path, *c.ini_path);
    }

    if (!c.ini_path) {
      // A missing or unusable folder is not an error: CollectStats has returned true above and
      // just leaves the list empty.
      EXPECT_EQ(list.Size(), 0u);
    } else {
      ASSERT_EQ(list.Size(), 1u);
      EXPECT_EQ(std::u16string(list[0].name.CStr(), list[0].name.Length()), u"TestID");
      EXPECT_EQ(std::u16string(list[0].value.CStr(), list[0].value.Length()), c.value);
      // The comparison by Length() above would pass without a terminator; this one reads up to the
      // first NUL and so needs it.
      EXPECT_EQ(std::u16string(list[0].value.CStr()), c.value) << "NUL-terminated";
    }
  }
}

// GoogleTest makes test names from these strings, so a new row needs a unique name of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CollectorTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CollectorCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(CollectorCallsTest, HandsTheFixedNamesAndOneBufferToThePlatform) {
  failing_allocation::Reset();
  fake_platform::Reset(FolderValue(Folder() + Nul()));
  {
    installstats::StatsEntryList list;
    ASSERT_TRUE(installstats::CollectStats(list));
  }
  const fake_platform::Record& record = fake_platform::Recorded();
  EXPECT_EQ(record.open_sub_key, u"Software\\QUELT Software\\Quelt");
  EXPECT_EQ(record.query_value_name, u"DataFolder");
  EXPECT_EQ(record.type_on_entry, 0u);
  // The query is given its room in bytes and the INI read in units; 1040 bytes and 520 units are
  // the same buffer.
  EXPECT_EQ(record.size_on_entry, 1040u);
  EXPECT_EQ(record.read_section, u"Common");
  EXPECT_EQ(record.read_key, u"CompatibleInstall");
  EXPECT_EQ(record.read_default, u"");
  EXPECT_EQ(record.read_buffer_units, 520u);
  EXPECT_EQ(record.read_buffer, record.query_data) << "one buffer serves both reads";
  EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
}

// Pins what the buffer holds when the INI read begins. The stored text takes 8 + 1 = 9 units and
// the other 511 must still be guard units, so the collector may not clear the buffer or write a
// terminator of its own between the two calls.
TEST(CollectorCallsTest, IniReadFindsTheRegistryDataStillInTheBuffer) {
  failing_allocation::Reset();
  fake_platform::Reset(WithIni(FolderValue(Folder() + Nul()), {}));
  {
    installstats::StatsEntryList list;
    ASSERT_TRUE(installstats::CollectStats(list));
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list[0].value.Length(), 0u) << "the read's empty default replaces the data";
  }
  const std::vector<char16_t>& buffer = fake_platform::Recorded().buffer_at_read;
  ASSERT_EQ(buffer.size(), 520u);
  std::u16string stored = Folder() + Nul();
  EXPECT_EQ(std::u16string(buffer.begin(), buffer.begin() + stored.size()), stored);
  EXPECT_EQ(std::u16string(buffer.begin() + stored.size(), buffer.end()),
            Units(520 - stored.size(), fake_platform::kGuardUnit));
}

TEST(CollectorCallsTest, EmptiesTheListFirst) {
  failing_allocation::Reset();
  {
    // The stale entry must go even though the first collection finds no key and adds nothing. The
    // two successful collections after it must leave one entry, not two, so the list is emptied on
    // every call and not only on failure.
    installstats::StatsEntryList list;
    installstats::StatsEntry stale;
    ASSERT_TRUE(stale.name.Append(u"Stale", 5));
    ASSERT_TRUE(list.Append(std::move(stale)));

    fake_platform::Reset(KeyAbsent(platform::kFileNotFound));
    ASSERT_TRUE(installstats::CollectStats(list));
    EXPECT_EQ(list.Size(), 0u);

    fake_platform::Reset(FolderValue(Folder() + Nul()));
    ASSERT_TRUE(installstats::CollectStats(list));
    ASSERT_TRUE(installstats::CollectStats(list));
    EXPECT_EQ(list.Size(), 1u);
  }
  EXPECT_EQ(failing_allocation::LiveBlocks(), 0);
}

// Lack of memory at the open or the query, whichever code reports it, fails
// the collection (CreateStats then gives null) instead of reporting the
// product as absent; a key that was opened is still closed once.
// So does a registry that cannot be read (ERROR_REGISTRY_IO_FAILED): the
// key may be there.
TEST(CollectorCallsTest, LackOfMemoryInTheRegistryFailsTheCollection) {
  struct Case {
    const char* name;
    Script script;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"open 8", KeyAbsent(platform::kNotEnoughMemory), {Call::kOpen}},
      {"open 14", KeyAbsent(platform::kOutOfMemory), {Call::kOpen}},
      {"open 1016", KeyAbsent(platform::kRegistryIoFailed), {Call::kOpen}},
      {"query 8",
       WithStatus(FolderValue(Folder() + Nul()), platform::kNotEnoughMemory),
       {Call::kOpen, Call::kQuery, Call::kClose}},
      {"query 14",
       WithStatus(FolderValue(Folder() + Nul()), platform::kOutOfMemory),
       {Call::kOpen, Call::kQuery, Call::kClose}},
      {"query 1016",
       WithStatus(FolderValue(Folder() + Nul()), platform::kRegistryIoFailed),
       {Call::kOpen, Call::kQuery, Call::kClose}},
  };
  for (const Case& c : cases) {
    failing_allocation::Reset();
    fake_platform::Reset(c.script);
    {
      installstats::StatsEntryList list;
      EXPECT_FALSE(installstats::CollectStats(list)) << c.name;
    }
    const fake_platform::Record& record = fake_platform::Recorded();
    EXPECT_EQ(record.calls, c.calls) << c.name;
    EXPECT_EQ(record.closes, record.opens) << c.name;
    EXPECT_EQ(failing_allocation::LiveBlocks(), 0) << c.name;
  }
}

}  // namespace
