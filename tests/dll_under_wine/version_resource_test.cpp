// Reads a built file's version resource back as installers do, through
// GetFileVersionInfoW and VerQueryValueW, and compares it with the version
// the build was made from.
//
// Usage: version_resource_test FILE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "installstats_version.h"
#include "wide_text.h"

namespace wine_test {
namespace {

const std::wstring kVersion = Widened(INSTALLSTATS_VERSION_STRING ".0");

// The text of a StringFileInfo value in the US-English Unicode block, or
// "<absent>".
std::wstring StringValue(const std::vector<BYTE>& info, const std::wstring& name) {
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
  void* text = nullptr;
  UINT units = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), &text, &units) || text == nullptr) {
    return L"<absent>";
  }
  return static_cast<const wchar_t*>(text);
}

void CheckFixedInfo(const std::vector<BYTE>& info) {
  CheckScope scope("VS_FIXEDFILEINFO");
  void* data = nullptr;
  UINT size = 0;
  if (!CHECK(VerQueryValueW(info.data(), L"\\", &data, &size) &&
             size >= sizeof(VS_FIXEDFILEINFO))) {
    return;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
  const DWORD most = MAKELONG(INSTALLSTATS_VERSION_MINOR, INSTALLSTATS_VERSION_MAJOR);
  const DWORD least = MAKELONG(0, INSTALLSTATS_VERSION_PATCH);
  CHECK(fixed->dwSignature == 0xFEEF04BD);
  CHECK(fixed->dwFileVersionMS == most && fixed->dwFileVersionLS == least);
  CHECK(fixed->dwProductVersionMS == most && fixed->dwProductVersionLS == least);
}

void CheckTranslation(const std::vector<BYTE>& info) {
  CheckScope scope("VarFileInfo\\Translation");
  void* data = nullptr;
  UINT size = 0;
  if (!CHECK(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &data, &size) &&
             size == 4)) {
    return;
  }
  const auto* pair = static_cast<const WORD*>(data);
  CHECK_MSG(pair[0] == 0x0409 && pair[1] == 1200,
            std::to_string(pair[0]) + ", " + std::to_string(pair[1]));
}

void CheckStrings(const std::vector<BYTE>& info, const std::wstring& file_name) {
  std::wstring internal_name = file_name.substr(0, file_name.rfind(L'.'));
  struct Expected {
    const wchar_t* name;
    std::wstring text;  // empty: any text that is not empty
  };
  const Expected strings[] = {
      {L"FileVersion", kVersion},        {L"ProductVersion", kVersion},
      {L"ProductName", L"installstats"}, {L"OriginalFilename", file_name},
      {L"InternalName", internal_name},  {L"FileDescription", L""},
      {L"LegalCopyright", L""},
  };
  for (const Expected& expected : strings) {
    CheckScope scope(Readable(expected.name));
    const std::wstring text = StringValue(info, expected.name);
    const bool matches =
        expected.text.empty() ? !text.empty() && text != L"<absent>" : text == expected.text;
    CHECK_MSG(matches, "\"" + Readable(text) + "\"");
  }
}

}  // namespace
}  // namespace wine_test

int wmain(int argc, wchar_t** argv) {
  using namespace wine_test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: version_resource_test FILE\n");
    return 64;
  }
  const std::wstring path = argv[1];
  const std::wstring file_name = path.substr(path.find_last_of(L"\\/") + 1);
  CheckScope scope(Readable(file_name));
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (!CHECK_MSG(size != 0, "no version resource, error " + std::to_string(GetLastError()))) {
    return CheckSummary();
  }
  std::vector<BYTE> info(size);
  if (!CHECK(GetFileVersionInfoW(path.c_str(), 0, size, info.data()))) {
    return CheckSummary();
  }
  CheckFixedInfo(info);
  CheckTranslation(info);
  CheckStrings(info, file_name);
  return CheckSummary();
}
