// The value as it becomes an NSIS stack entry, over a table of values, code
// pages and string sizes down to 1: look-alikes (fullwidth and other
// characters that a best-fit conversion turns into \ " < > | & / .. or, in
// code page 932, ¥ into \) must become '?', and every cut must fall after a
// whole character, double-byte, UTF-8 sequence and surrogate pair alike.
// Each row is printed, so that the run shows the table.
#include <windows.h>

#include <cstdio>
#include <string>

#include "check.h"
#include "stack_text.h"
#include "wide_text.h"

namespace wine_test {
namespace {

using installstats::GrowableBuffer;

// A path and a command line written with look-alikes.
const wchar_t kSteeringValue[] =
    L"\xFF0E\xFF0E\xFF3C\xFF0E\xFF0E\xFF3Cwindows\xFF3Csystem32 \xFF02 \xFF06 calc";
// ＼ ＂ ＜ ＞ ｜ ＆ ∕
const wchar_t kLookAlikes[] = L"\xFF3C\xFF02\xFF1C\xFF1E\xFF5C\xFF06\x2215";
const wchar_t kYen[] = L"\x00A5";
const wchar_t kHiragana[] = L"\x3042\x3044";  // あい
const wchar_t kAccented[] = L"a\x00E9";       // aé
const wchar_t kClef[] = L"a\xD834\xDD1E";     // a and U+1D11E, a surrogate pair
const wchar_t kHiraganaClef[] = L"\x3042\xD834\xDD1E";

struct CodePageRow {
  unsigned int code_page;
  const wchar_t* value;
  std::size_t room;  // the string size, NUL included
  std::string entry;
};

const CodePageRow kCodePageRows[] = {
    {1252, kSteeringValue, 1024, "??????windows?system32 ? ? calc"},
    {932, kSteeringValue, 1024,
     "\x81\x44\x81\x44\x81\x5f\x81\x44\x81\x44\x81\x5fwindows\x81\x5fsystem32 \xfa\x57 \x81\x95 "
     "calc"},
    {65001, kSteeringValue, 1024,
     "\xef\xbc\x8e\xef\xbc\x8e\xef\xbc\xbc\xef\xbc\x8e\xef\xbc\x8e\xef\xbc\xbcwindows"
     "\xef\xbc\xbcsystem32 \xef\xbc\x82 \xef\xbc\x86 calc"},
    {1252, kLookAlikes, 1024, "???????"},
    {932, kLookAlikes, 1024, "\x81\x5f\xfa\x57\x81\x83\x81\x84\x81\x62\x81\x95?"},
    {1252, kYen, 1024, "\xa5"},
    {932, kYen, 1024, "?"},
    {65001, kYen, 1024, "\xc2\xa5"},
    {1252, kSteeringValue, 4, "???"},
    {932, kSteeringValue, 4, "\x81\x44"},
    {932, kSteeringValue, 5, "\x81\x44\x81\x44"},
    {65001, kSteeringValue, 4, "\xef\xbc\x8e"},
    {65001, kSteeringValue, 3, ""},
    {932, kHiragana, 5, "\x82\xa0\x82\xa2"},
    {932, kHiragana, 4, "\x82\xa0"},
    {932, kHiragana, 3, "\x82\xa0"},
    {932, kHiragana, 2, ""},
    {932, kHiragana, 1, ""},
    {65001, kHiragana, 7, "\xe3\x81\x82\xe3\x81\x84"},
    {65001, kHiragana, 6, "\xe3\x81\x82"},
    {65001, kHiragana, 4, "\xe3\x81\x82"},
    {65001, kHiragana, 3, ""},
    {1252, kAccented, 3, "a\xe9"},
    {1252, kAccented, 2, "a"},
    {65001, kAccented, 4, "a\xc3\xa9"},
    {65001, kAccented, 3, "a"},
    {65001, kAccented, 2, "a"},
    {65001, kAccented, 1, ""},
    {65001, kClef, 6, "a\xf0\x9d\x84\x9e"},
    {65001, kClef, 5, "a"},
    {65001, kClef, 2, "a"},
    {65001, kClef, 1, ""},
    {1252, kClef, 2, "a"},
    {1252, kClef, 1, ""},
    {932, kHiraganaClef, 4, "\x82\xa0"},
    {932, kHiraganaClef, 3, "\x82\xa0"},
    {932, kHiraganaClef, 2, ""},
};

struct WideRow {
  const wchar_t* value;
  std::size_t room;
  std::wstring entry;
};

const WideRow kWideRows[] = {
    {kClef, 4, kClef},
    {kClef, 3, L"a"},
    {kClef, 2, L"a"},
    {kClef, 1, L""},
    {kHiraganaClef, 3, L"\x3042"},
    {kSteeringValue, 3, L"\xFF0E\xFF0E"},
    {kSteeringValue, 1, L""},
    {L"\xD834\xDD1E\xD834\xDD1E", 4, L"\xD834\xDD1E"},
    // The value's own lone half is kept where no cut falls.
    {L"a\xD834", 3, L"a\xD834"},
};

std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x ", byte);
    text += digits;
  }
  return text.empty() ? "(empty)" : text.substr(0, text.size() - 1);
}

void CheckCodePageRows() {
  for (const CodePageRow& row : kCodePageRows) {
    const std::string name = "code page " + std::to_string(row.code_page) + ", room " +
                             std::to_string(row.room) + ", " + Readable(row.value);
    CheckScope scope(name);
    GrowableBuffer<char> entry;
    if (!CHECK(nsis_plugin::ToCodePageEntry(row.value, row.room, row.code_page, &entry))) {
      continue;
    }
    const std::string bytes = entry.Data();
    std::printf("%-5u %4zu  %-40s -> %s\n", row.code_page, row.room, Readable(row.value).c_str(),
                Hex(bytes).c_str());
    CHECK_MSG(bytes == row.entry, Hex(bytes) + ", not " + Hex(row.entry));
    CHECK(bytes.size() < row.room);
  }
}

void CheckWideRows() {
  for (const WideRow& row : kWideRows) {
    CheckScope scope("UTF-16, room " + std::to_string(row.room) + ", " + Readable(row.value));
    GrowableBuffer<wchar_t> entry;
    if (!CHECK(nsis_plugin::ToWideEntry(row.value, row.room, &entry))) {
      continue;
    }
    const std::wstring units = entry.Data();
    std::printf("UTF-16 %3zu  %-40s -> %s\n", row.room, Readable(row.value).c_str(),
                Readable(units).c_str());
    CHECK_MSG(units == row.entry, Readable(units) + ", not " + Readable(row.entry));
  }
}

// A string size of 0 holds not even the NUL.
void CheckNoRoom() {
  CheckScope scope("room 0");
  GrowableBuffer<char> bytes;
  GrowableBuffer<wchar_t> units;
  CHECK(!nsis_plugin::ToCodePageEntry(L"a", 0, 1252, &bytes));
  CHECK(!nsis_plugin::ToWideEntry(L"a", 0, &units));
}

// The longest value the core gives, 519 units, whole at NSIS's usual string
// size and cut at a small one.
void CheckLongValue() {
  const std::wstring value(519, L'x');
  for (unsigned int code_page : {1252u, 932u, 65001u}) {
    CheckScope scope("519 units, code page " + std::to_string(code_page));
    GrowableBuffer<char> entry;
    CHECK(nsis_plugin::ToCodePageEntry(value.c_str(), 1024, code_page, &entry) &&
          std::string(entry.Data()) == std::string(519, 'x'));
    CHECK(nsis_plugin::ToCodePageEntry(value.c_str(), 8, code_page, &entry) &&
          std::string(entry.Data()) == std::string(7, 'x'));
  }
}

}  // namespace
}  // namespace wine_test

int main() {
  wine_test::CheckCodePageRows();
  wine_test::CheckWideRows();
  wine_test::CheckNoRoom();
  wine_test::CheckLongValue();
  return wine_test::CheckSummary();
}
