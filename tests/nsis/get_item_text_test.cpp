// GetItem's value as the installer receives it, over a table of values and
// string sizes: called in this process as NSIS calls it, with the product
// installed and the value in a UTF-16 INI file. In the ANSI build the value
// comes in the process's ANSI code page, which the locale picks under Wine
// (the test runs once with code page 1252 and once with 932): look-alikes
// must become '?', and every cut must fall after whole characters, in every
// build.
//
// Built once for each flavour the tree makes, with the flavour's character
// type.
#include <windows.h>

#include <cstdio>
#include <string>

#include "check.h"
#include "fake_installer.h"
#include "file_fixture.h"
#include "registry_fixture.h"
#include "wide_text.h"

namespace wine_test {
namespace {

const std::wstring kDataFolder = L"C:\\ProgramData\\QueltNsisText";
const std::wstring kIniPath = kDataFolder + L"\\quelt5.ini";

// A path and a command line written with look-alikes.
const wchar_t kSteering[] =
    L"\xFF0E\xFF0E\xFF3C\xFF0E\xFF0E\xFF3Cwindows\xFF3Csystem32 \xFF02 \xFF06 calc";

// What each build receives; null where the row is not one for that build.
struct Row {
  const wchar_t* value;
  int string_size;  // NUL included; the item's name must fit too
  const char* code_page_1252;
  const char* code_page_932;
  const wchar_t* utf16;
};

const Row kRows[] = {
    {kSteering, kNsisStringSize, "??????windows?system32 ? ? calc",
     "\x81\x44\x81\x44\x81\x5f\x81\x44\x81\x44\x81\x5fwindows\x81\x5fsystem32 \xfa\x57 \x81\x95 "
     "calc",
     kSteering},
    {kSteering, 8, "??????w", "\x81\x44\x81\x44\x81\x5f", L"\xFF0E\xFF0E\xFF3C\xFF0E\xFF0E\xFF3Cw"},
    {L"\x00A5", kNsisStringSize, "\xa5", "?", L"\x00A5"},
    {L"\x3042\x3044\x3046\x3048", 8, "????", "\x82\xa0\x82\xa2\x82\xa4",
     L"\x3042\x3044\x3046\x3048"},
    // Seven units and a pair: the pair never fits in seven bytes or units.
    {L"abcdefg\xD834\xDD1E", 8, "abcdefg", "abcdefg", L"abcdefg"},
    // The cut at seven units would part the pair.
    {L"abcdef\xD834\xDD1E", 8, nullptr, nullptr, L"abcdef"},
};

#ifdef UNICODE
const wchar_t* Expected(const Row& row, unsigned int) {
  return row.utf16;
}
std::string Shown(const std::wstring& text) {
  return Readable(text);
}
#else
const char* Expected(const Row& row, unsigned int code_page) {
  return code_page == 1252 ? row.code_page_1252 : row.code_page_932;
}
std::string Shown(const std::string& text) {
  std::wstring bytes;
  for (unsigned char byte : text) {
    bytes.push_back(byte);
  }
  return Readable(bytes);
}
#endif

void CheckRow(const Row& row, unsigned int code_page) {
  const auto* expected = Expected(row, code_page);
  if (expected == nullptr) {
    return;
  }
  CheckScope scope("string size " + std::to_string(row.string_size) + ", " + Readable(row.value));
  const std::string written = WriteFileBytes(
      kIniPath, Utf16LeFile(std::wstring(L"[Common]\r\nCompatibleInstall=") + row.value + L"\r\n"));
  if (!CHECK_MSG(written.empty(), written)) {
    return;
  }
  FakeInstaller installer(row.string_size);
  if (!CHECK(installer.Push(L"TestID"))) {
    return;
  }
  installer.CallGetItem();
  const int error_flag = installer.ErrorFlag();
  const auto stack = installer.PopAllTexts();
  CHECK_MSG(error_flag == 0, "the error flag is set");
  if (CHECK_MSG(stack.size() == 1, std::to_string(stack.size()) + " entries")) {
    CHECK_MSG(stack[0] == expected, Shown(stack[0]) + ", not " + Shown(expected));
  }
}

}  // namespace
}  // namespace wine_test

int wmain() {
  using namespace wine_test;
  const unsigned int code_page = GetACP();
#ifndef UNICODE
  if (!CHECK_MSG(code_page == 1252 || code_page == 932,
                 "the ANSI code page is " + std::to_string(code_page) + ", not 1252 or 932")) {
    return CheckSummary();
  }
#endif
  const std::string product = WriteProductValue(RegistryView::k32Bit, kDataFolderValue, REG_SZ,
                                                Utf16LeBytes(kDataFolder) + NulUnits(1));
  if (CHECK_MSG(product.empty(), product)) {
    for (const Row& row : kRows) {
      CheckRow(row, code_page);
    }
  }
  RemoveProductKey(RegistryView::k32Bit);
  RemoveFile(kIniPath);
  std::printf("ANSI code page %u\n", code_page);
  return CheckSummary();
}
