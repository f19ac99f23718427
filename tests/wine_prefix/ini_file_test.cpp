// The INI reader over the corpus, whose results are Wine's: the whole file at
// once and in pieces of every size that can cut a character or a mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ini_corpus.h"
#include "platform/wine_prefix/ini/ini_file.h"

namespace {

using ini_corpus::IniCase;
using installstats::wine_prefix::IniFileReader;

constexpr char16_t kGuard = 0xA5A5;

struct Outcome {
  std::uint32_t count;
  std::vector<char16_t> buffer;  // guard, buffer_units units, guard
};

// The whole file in one piece.
std::uint32_t ReadIniValue(const std::string& file, const char16_t* section, const char16_t* key,
                           const char16_t* default_text, char16_t* buffer,
                           std::uint32_t buffer_units) {
  std::vector<char16_t> scratch(buffer_units);
  IniFileReader reader(section, key, buffer, buffer_units, scratch.data());
  reader.Feed(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  return reader.Finish(default_text);
}

Outcome ReadInPieces(const IniCase& test, std::size_t piece) {
  Outcome outcome{0, std::vector<char16_t>(test.buffer_units + 2, kGuard)};
  char16_t* buffer = outcome.buffer.data() + 1;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(test.bytes.data());
  if (piece == 0) {
    outcome.count = ReadIniValue(test.bytes, test.section.c_str(), test.key.c_str(),
                                 test.default_text.c_str(), buffer, test.buffer_units);
    return outcome;
  }
  std::vector<char16_t> scratch(test.buffer_units);
  IniFileReader reader(test.section.c_str(), test.key.c_str(), buffer, test.buffer_units,
                       scratch.data());
  for (std::size_t at = 0; at < test.bytes.size(); at += piece) {
    std::size_t count = std::min(piece, test.bytes.size() - at);
    if (!reader.Feed(bytes + at, count)) {
      break;
    }
  }
  outcome.count = reader.Finish(test.default_text.c_str());
  return outcome;
}

std::string Hex(const char16_t* units, std::size_t count) {
  std::string text;
  char digits[8];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%04x ", static_cast<unsigned>(units[i]));
    text += digits;
  }
  return text;
}

class IniCorpusTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniCorpusTest, ReadsAsWineDoes) {
  const IniCase& test = GetParam();
  if (test.wine_differs != nullptr) {
    RecordProperty("wine_gives", test.wine_differs);
  }
  for (std::size_t piece : {0, 1, 2, 3, 5, 4096}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes (0: all at once)");
    Outcome outcome = ReadInPieces(test, piece);
    const char16_t* buffer = outcome.buffer.data() + 1;
    std::uint32_t units = test.buffer_units;
    ASSERT_EQ(outcome.count, test.expected.size());
    EXPECT_EQ(Hex(buffer, outcome.count), Hex(test.expected.data(), test.expected.size()));
    EXPECT_EQ(buffer[outcome.count], 0);
    // Nothing is written outside the buffer.
    EXPECT_EQ(outcome.buffer.front(), kGuard);
    EXPECT_EQ(outcome.buffer.back(), kGuard);
    // Past the terminator, only the place of a dropped closing quote is
    // cleared, as Wine leaves it.
    for (std::uint32_t i = outcome.count + 1; i < units; ++i) {
      bool cleared = i == outcome.count + 1 && test.clears_next;
      ASSERT_EQ(buffer[i], cleared ? 0 : kGuard) << "unit " << i << " past the text";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, IniCorpusTest, ::testing::ValuesIn(ini_corpus::Cases()),
                         [](const ::testing::TestParamInfo<IniCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(IniFileTest, EmptyBufferIsLeftAlone) {
  char16_t unit = kGuard;
  EXPECT_EQ(ReadIniValue("[S]\nk=v\n", u"S", u"k", u"d", &unit, 0), 0u);
  EXPECT_EQ(unit, kGuard);
}

TEST(IniFileTest, StopsReadingOnceTheKeyIsFound) {
  char16_t buffer[8];
  char16_t scratch[8];
  IniFileReader reader(u"S", u"k", buffer, 8, scratch);
  const std::string head = "[S]\nk=v\n";
  EXPECT_FALSE(reader.Feed(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
  const std::string later = "[S]\nk=w\n";
  reader.Feed(reinterpret_cast<const std::uint8_t*>(later.data()), later.size());
  EXPECT_EQ(reader.Finish(u""), 1u);
  EXPECT_EQ(buffer[0], u'v');
}

TEST(IniFileTest, NullDefaultIsEmpty) {
  char16_t buffer[4] = {kGuard, kGuard, kGuard, kGuard};
  EXPECT_EQ(ReadIniValue("[S]\n", u"S", u"k", nullptr, buffer, 4), 0u);
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
