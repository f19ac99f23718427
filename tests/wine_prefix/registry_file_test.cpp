// The registry file parser on damaged texts: whatever the bytes, a lookup
// ends with a plain result, and a value is never read from a key or a line
// that the file does not hold whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/wine_prefix/registry/registry_key_value.h"
#include "platform/wine_prefix/registry/registry_lines.h"
#include "platform/wine_prefix/registry/registry_lookup.h"
#include "registry_link.h"
#include "registry_test_bytes.h"
#include "utf16_bytes.h"

namespace {

namespace wine_prefix = installstats::wine_prefix;
namespace platform = installstats::platform;
using prefix_tree::RegistryLinkSection;
using wine_prefix::RegistryResult;
using namespace std::string_literals;

constexpr char16_t kProductKey[] = u"Software\\QUELT Software\\Quelt";

const std::string kHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";
const std::string kProductSection =
    "[Software\\\\QUELT Software\\\\Quelt] 1797958643\n"
    "#time=1dd923583fd3a3e\n"
    "\"DataFolder\"=\"C:\\\\Quelt\"\n"
    "\"Blob\"=hex:01,02,\\\n"
    "  03,04\n";

struct Lookup {
  RegistryResult search = RegistryResult::kAbsent;
  RegistryResult status = RegistryResult::kAbsent;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

Lookup Look(const std::string& text, const char16_t* key, const char16_t* value,
            std::size_t chunk = wine_prefix::LineReader::kChunk) {
  // A copy of exactly the text's size, so that a read past it is caught by
  // AddressSanitizer.
  std::vector<char> bytes(text.begin(), text.end());
  RegistryTestBytes source(bytes.data(), bytes.size(), chunk);
  wine_prefix::LineReader file(&source);
  wine_prefix::FoundKey found;
  Lookup result;
  result.search = wine_prefix::FindMachineKey(&file, key, true, &found);
  if (result.search == RegistryResult::kFound) {
    std::vector<std::uint8_t> buffer(1040);
    std::uint32_t size = 1040;
    result.status =
        wine_prefix::ReadKeyValue(&file, found, value, &result.type, buffer.data(), &size);
    if (result.status == RegistryResult::kFound) {
      result.data.assign(buffer.begin(), buffer.begin() + size);
    }
  }
  return result;
}

std::vector<std::uint8_t> Utf16(const std::u16string& text) {
  return test_text::Utf16LeByteVector(text);
}

TEST(RegistryFileDamage, FilesThatAreNotRegistriesHoldNoKeys) {
  const std::string garbage_bytes("\x00\xff\x5b\x0a\x5d\x22\x5c", 7);
  const std::string cases[] = {
      "",
      "\n\n\n",
      kProductSection,                                // no header
      "WINE REGISTRY Version 1\n" + kProductSection,  // another version
      "WINE REGISTRY Version 2 extra\n" + kProductSection,
      "\xef\xbb\xbfWINE REGISTRY Version 2\n" + kProductSection,
      garbage_bytes + kHeader + kProductSection,
      kHeader,
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(Look(text, kProductKey, u"DataFolder").search, RegistryResult::kAbsent) << text;
  }
}

TEST(RegistryFileDamage, EveryCutOfTheFileReadsOnlyWhatIsWhole) {
  const std::string whole = kHeader + "#arch=win32\n\n" + kProductSection;
  const std::size_t section = whole.find("[Software");
  const std::size_t folder_line_end = whole.find('\n', whole.find("\"DataFolder\""));
  const std::vector<std::uint8_t> folder = Utf16(u"C:\\Quelt" + std::u16string(1, u'\0'));
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    Lookup result = Look(whole.substr(0, cut), kProductKey, u"DataFolder");
    bool section_whole = cut > whole.find(']', section);
    ASSERT_EQ(result.search == RegistryResult::kFound, section_whole) << "cut at " << cut;
    if (cut >= folder_line_end) {
      EXPECT_EQ(result.status, RegistryResult::kFound) << "cut at " << cut;
      EXPECT_EQ(result.data, folder) << "cut at " << cut;
    } else if (result.status == RegistryResult::kFound) {
      // A name read whole before its text: an empty value of type 0, never
      // part of the text.
      EXPECT_EQ(result.type, 0u) << "cut at " << cut;
      EXPECT_TRUE(result.data.empty()) << "cut at " << cut;
    }
  }
}

TEST(RegistryFileDamage, BytesThatGoOnPastTheEndOfTheFileAreMalformed) {
  // Wine's loader wants the line that a '\\' promises: without it the value
  // is empty and of type 0.
  const std::string text = kHeader + "[Software\\\\QUELT Software\\\\Quelt]\n\"Blob\"=hex:01,02,\\";
  Lookup result = Look(text, kProductKey, u"Blob");
  ASSERT_EQ(result.status, RegistryResult::kFound);
  EXPECT_EQ(result.type, 0u);
  EXPECT_TRUE(result.data.empty());
}

TEST(RegistryFileDamage, BrokenLinesDoNotLeakIntoOtherKeysOrValues) {
  struct Case {
    std::string lines;
    RegistryResult status;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  };
  const Case cases[] = {
      // A section line without its closing bracket names no key: the values
      // after it belong to none, not to the key before it.
      {"[Software\\\\QUELT Software\\\\Quelt]\n[Software\\\\Other\n\"DataFolder\"=\"x\"\n",
       RegistryResult::kAbsent,
       0,
       {}},
      // NUL bytes and stray bytes inside lines.
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"Data\0Folder\"=\"x\"\n\"DataFolder\"=\"y\"\n"s,
       RegistryResult::kFound,
       1,
       {'y', 0, 0, 0}},
      // A line ends at its NUL for the continuation rule too: a backslash
      // after it takes no next line, one before it does.
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=hex:41,42\0,\\\n"
       "\"DataFolder\"=hex:43\n"s,
       RegistryResult::kFound,
       3,
       {0x43}},
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=hex:41,\\\0\\\n  42\n"s,
       RegistryResult::kFound,
       3,
       {0x41, 0x42}},
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=\"\xff\xfe\"\n",
       RegistryResult::kFound,
       1,
       {0, 0}},
      // Numbers are read as strtoul reads them: one digit is a byte, no
      // digits a dword of 0.
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=hex:0\n",
       RegistryResult::kFound,
       3,
       {0}},
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=dword:\n",
       RegistryResult::kFound,
       4,
       {0, 0, 0, 0}},
      // Forms Wine does not read: an empty value of type 0, as Wine loads it.
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=str(9):\"x\"\n",
       RegistryResult::kFound,
       0,
       {}},
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"=\"no end\n\"Other\"=\"z\"\n",
       RegistryResult::kFound,
       0,
       {}},
      // A name without its closing quote, or without '=', is no value.
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder=\"x\"\n",
       RegistryResult::kAbsent,
       0,
       {}},
      {"[Software\\\\QUELT Software\\\\Quelt]\n\"DataFolder\"\n", RegistryResult::kAbsent, 0, {}},
  };
  for (const Case& c : cases) {
    Lookup result = Look(kHeader + c.lines, kProductKey, u"DataFolder");
    ASSERT_EQ(result.search, RegistryResult::kFound) << c.lines;
    EXPECT_EQ(result.status, c.status) << c.lines;
    EXPECT_EQ(result.type, c.type) << c.lines;
    EXPECT_EQ(result.data, c.data) << c.lines;
  }
}

// Wherever the reads split the file, and however long its lines, every
// lookup gives the same.
TEST(RegistryFileReads, ResultsDoNotDependOnHowTheFileIsRead) {
  const std::string long_text(3 << 19, 'x');  // longer than any one read
  const std::string text = kHeader + "#arch=win64\n\n" + "[" + long_text + "]\n\"v\"=\"no\"\n" +
                           "[Software\\\\Wow6432Node\\\\QUELT Software\\\\Quelt] 1\n" +
                           "\"Long\"=\"" + long_text + "\"\n" +
                           kProductSection.substr(kProductSection.find('\n') + 1) + "  " +
                           RegistryLinkSection("System\\\\Link", "System\\T", 25) +
                           "[System\\\\T\\\\Sub]\n\"v\"=\"linked\"\n";
  struct Query {
    const char16_t* key;
    const char16_t* value;
  };
  const Query queries[] = {{kProductKey, u"DataFolder"},
                           {kProductKey, u"Blob"},
                           {kProductKey, u"Long"},
                           {u"System\\Link\\Sub", u"v"},
                           {u"Software\\QUELT Software", u"v"}};
  for (const Query& query : queries) {
    Lookup whole = Look(text, query.key, query.value);
    ASSERT_EQ(whole.search, RegistryResult::kFound);
    for (std::size_t chunk : {1, 3, 64, 4096}) {
      Lookup pieces = Look(text, query.key, query.value, chunk);
      EXPECT_EQ(pieces.search, whole.search) << "chunk " << chunk;
      EXPECT_EQ(pieces.status, whole.status) << "chunk " << chunk;
      EXPECT_EQ(pieces.type, whole.type) << "chunk " << chunk;
      EXPECT_EQ(pieces.data, whole.data) << "chunk " << chunk;
    }
  }
  EXPECT_EQ(Look(text, kProductKey, u"DataFolder").data,
            Utf16(u"C:\\Quelt" + std::u16string(1, u'\0')));
  EXPECT_EQ(Look(text, kProductKey, u"Long").status, RegistryResult::kMoreData);
  EXPECT_EQ(Look(text, u"System\\Link\\Sub", u"v").data,
            Utf16(u"linked" + std::u16string(1, u'\0')));
}

// A root key whose name becomes Wow6432Node once an ill-formed byte is
// dropped or an escape decoded redirects the 32-bit view all the same.
TEST(RegistryFileReads, NamesAreComparedAsDecoded) {
  const std::string sections = "[Software\\\\QUELT Software\\\\Quelt]\n\"v\"=\"1\"\n";
  for (const std::string node : {"Wow6432Nod\xc2"
                                 "e",
                                 "Wow6432\\x4eode", "Wow6432Node\xc2"}) {
    const std::string text = kHeader + "#arch=win64\n" + sections + "[" + node + "]\n";
    EXPECT_EQ(Look(text, kProductKey, u"v").search, RegistryResult::kAbsent) << node;
  }
}

TEST(RegistryFileReads, AFirstSectionLineFarIndentedIsFoundInAnyPieces) {
  const std::string text = kHeader + std::string(300, ' ') + kProductSection;
  for (std::size_t chunk : {1, 5, 77, 4096}) {
    EXPECT_EQ(Look(text, kProductKey, u"DataFolder", chunk).status, RegistryResult::kFound)
        << "chunk " << chunk;
  }
}

// A section line takes what it shares with the line before it only up to a
// whole component written in plain bytes: names that run on, escapes and
// malformed lines between them give each key its own record.
TEST(RegistryFileReads, NeighbouringSectionLinesKeepTheirOwnKeys) {
  const std::string text = kHeader +
                           "[Software\\\\Vendor\\\\AB] 1\n\"v\"=\"ab\"\n"
                           "[Software\\\\Vendor\\\\A] 1\n\"v\"=\"a\"\n"
                           "[Software\\\\Vendor\\\\ABC\\\\D] 1\n\"v\"=\"abcd\"\n"
                           "[Software\\\\Vendor\\\\A\\x42\\\\E] 1\n\"v\"=\"abe\"\n"
                           "[Software\\\\Vendor\\\\Broken\n\"v\"=\"broken\"\n"
                           "[Software\\\\Vendor\\\\BrokenX] 1\n\"v\"=\"brokenx\"\n"
                           "[Software\\\\Vendor\\\\\\\\A] 1\n\"w\"=\"again\"\n";
  struct Case {
    const char16_t* key;
    const char16_t* value;
    RegistryResult status;
    std::u16string data;
  };
  const Case cases[] = {
      {u"Software\\Vendor\\AB", u"v", RegistryResult::kFound, u"ab"},
      {u"Software\\Vendor\\A", u"v", RegistryResult::kFound, u"a"},
      {u"Software\\Vendor\\A", u"w", RegistryResult::kFound, u"again"},
      {u"Software\\Vendor\\ABC\\D", u"v", RegistryResult::kFound, u"abcd"},
      {u"Software\\Vendor\\ABC", u"v", RegistryResult::kAbsent, u""},
      {u"Software\\Vendor\\AB\\E", u"v", RegistryResult::kFound, u"abe"},
      {u"Software\\Vendor\\BrokenX", u"v", RegistryResult::kFound, u"brokenx"},
  };
  for (const Case& c : cases) {
    Lookup result = Look(text, c.key, c.value);
    const std::string key(c.key, c.key + std::char_traits<char16_t>::length(c.key));
    ASSERT_EQ(result.search, RegistryResult::kFound) << key;
    EXPECT_EQ(result.status, c.status) << key;
    if (c.status == RegistryResult::kFound) {
      EXPECT_EQ(result.data, Utf16(c.data + std::u16string(1, u'\0'))) << key;
    }
  }
  const char16_t* absent[] = {u"Software\\Vendor\\Broken", u"Software\\Vendor\\ABC\\E",
                              u"Software\\Vendor\\A\\D", u"Software\\Vendor\\B"};
  for (const char16_t* key : absent) {
    EXPECT_EQ(Look(text, key, u"v").search, RegistryResult::kAbsent)
        << std::string(key, key + std::char_traits<char16_t>::length(key));
  }
}

// Escapes of a hand-edited file as Wine's loader reads them: \8 and \9 are
// no octal digits and stand for themselves, in names and data alike.
TEST(RegistryFileEscapes, EightAndNineStandForThemselves) {
  const std::string text = kHeader +
                           "[Software\\\\QUELT Software\\\\Quelt]\n"
                           "\"eight\"=\"a\\8b\"\n\"nine\"=\"a\\9b\"\n"
                           "\"octal-then-8\"=\"\\18\"\n\"digits\"=\"\\89\"\n"
                           "\"name\\9\"=\"n\"\n"
                           "[Software\\\\QUELT Software\\\\Key\\8]\n\"v\"=\"k\"\n";
  struct Case {
    const char16_t* key;
    const char16_t* value;
    std::u16string data;
  };
  const Case cases[] = {
      {kProductKey, u"eight", u"a8b"},
      {kProductKey, u"nine", u"a9b"},
      {kProductKey, u"octal-then-8", u"\u00018"},
      {kProductKey, u"digits", u"89"},
      {kProductKey, u"name9", u"n"},
      {u"Software\\QUELT Software\\Key8", u"v", u"k"},
  };
  for (const Case& c : cases) {
    Lookup result = Look(text, c.key, c.value);
    ASSERT_EQ(result.status, RegistryResult::kFound) << std::string(c.value, c.value + 5);
    EXPECT_EQ(result.data, Utf16(c.data + std::u16string(1, u'\0')))
        << std::string(c.value, c.value + 5);
  }
}

// Wine follows up to 32 links in a row for one component of a path and
// refuses the 33rd (ERROR_INVALID_PARAMETER); following them reads only the
// links' own lines again, never the whole file.
TEST(RegistryFileLinks, ThirtyTwoLinksInARowAreFollowedAndNoMore) {
  std::string filler;
  for (int i = 0; filler.size() < (16u << 20); ++i) {
    filler += "[Software\\\\Filler\\\\Key" + std::to_string(i) + "] 1\n\"Text\"=\"" +
              std::string(200, 'x') + "\"\n";
  }
  // The chain written from its first link on, each target before its link,
  // and from its last on, each target after it: read once either way.
  std::string forward;
  std::string backward;
  for (int i = 1; i <= 33; ++i) {
    std::string link = RegistryLinkSection(
        "System\\\\Hop\\\\L" + std::to_string(i),
        i == 1 ? "System\\Hop\\Target" : "System\\Hop\\L" + std::to_string(i - 1));
    forward += link;
    backward.insert(0, link);
  }
  // A chain entered from outside it: the targets' keys lie off the path
  // asked for, and the pass still need not go along them again.
  const std::string entry = RegistryLinkSection("System\\\\Entry", "System\\Hop\\L31");
  struct Case {
    const char16_t* key;
    RegistryResult search;
  };
  const Case cases[] = {{u"System\\Entry", RegistryResult::kFound},
                        {u"System\\Hop\\L1", RegistryResult::kFound},
                        {u"System\\Hop\\L17", RegistryResult::kFound},
                        {u"System\\Hop\\L32", RegistryResult::kFound},
                        {u"System\\Hop\\L33", RegistryResult::kUnfollowable}};
  for (const std::string* links : {&forward, &backward}) {
    const std::string text =
        kHeader + filler + entry + *links + "[System\\\\Hop\\\\Target] 1\n\"v\"=\"t\"\n";
    for (const Case& c : cases) {
      RegistryTestBytes source(text.data(), text.size());
      wine_prefix::LineReader file(&source);
      wine_prefix::FoundKey found;
      ASSERT_EQ(wine_prefix::FindMachineKey(&file, c.key, true, &found), c.search)
          << std::string(c.key, c.key + 14);
      EXPECT_LT(source.BytesRead(), text.size() + 40 * wine_prefix::LineReader::kChunk)
          << std::string(c.key, c.key + 14);
    }
    EXPECT_EQ(Look(text, u"System\\Hop\\L32", u"v").data, Utf16(std::u16string(u"t\0", 2)));
  }
}

}  // namespace
