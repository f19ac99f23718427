// Runs the custom action in this process on a package opened from the WiX
// example, with the product installed, and makes each of its allocations (the
// collector's and its own) fail in turn, once and from then on. Whatever
// fails, the action must return ERROR_SUCCESS and release everything; the
// property then holds the value or stays unset, and when it stays unset
// (one failure alone) the log says that memory ran out.
//
// Usage: action_out_of_memory_test PACKAGE.msi
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "check.h"
#include "file_fixture.h"
#include "registry_fixture.h"
#include "utf16_bytes.h"
#include "wide_text.h"

extern "C" UINT __stdcall InstallStatsGetItems(MSIHANDLE install);

namespace wine_test {
namespace {

const std::wstring kValue = L"5.2.0.1184";
const wchar_t kProperty[] = L"INSTALLSTATS_TESTID";
const std::wstring kIniPath = L"C:\\ProgramData\\QueltOutOfMemory\\quelt5.ini";

std::vector<std::wstring>& LoggedLines() {
  static std::vector<std::wstring> lines;
  return lines;
}

// The installer's messages as its log would show them.
int WINAPI KeepInfo(void*, UINT type, const wchar_t* text) {
  if ((type & 0xff000000u) == INSTALLMESSAGE_INFO && text != nullptr) {
    LoggedLines().push_back(text);
  }
  return 0;
}

std::wstring PropertyOf(MSIHANDLE install) {
  wchar_t value[64] = {};
  DWORD units = 64;
  return MsiGetPropertyW(install, kProperty, value, &units) == ERROR_SUCCESS ? value : L"<error>";
}

bool Logged(const std::wstring& part) {
  for (const std::wstring& line : LoggedLines()) {
    if (line.find(part) != std::wstring::npos) {
      return true;
    }
  }
  return false;
}

// One run of the action, with the allocation the sweep chose failing.
// Notes whether the property was left unset.
void RunAction(MSIHANDLE install, failing_allocation::Failure failure, bool* left_unset) {
  MsiSetPropertyW(install, kProperty, L"");
  LoggedLines().clear();
  const UINT status = InstallStatsGetItems(install);
  const bool failed = failing_allocation::FailedAllocations() != 0;
  const std::wstring property = PropertyOf(install);
  CHECK_MSG(status == ERROR_SUCCESS, "returned " + std::to_string(status));
  CHECK_MSG(failing_allocation::LiveBlocks() == 0,
            std::to_string(failing_allocation::LiveBlocks()) + " blocks left");
  CHECK_MSG(property == kValue || property.empty(), Readable(property));
  if (!failed) {
    CHECK_MSG(property == kValue, Readable(property));
    CHECK(Logged(L"InstallStatsGetItems: TestID=" + kValue + L", set INSTALLSTATS_TESTID"));
  } else if (property.empty()) {
    *left_unset = true;
    if (failure == failing_allocation::Failure::kOnce) {
      CHECK(Logged(L"(lack of memory)"));
    }
  }
}

}  // namespace
}  // namespace wine_test

int wmain(int argc, wchar_t** argv) {
  using namespace wine_test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: action_out_of_memory_test PACKAGE.msi\n");
    return 64;
  }
  const std::string product =
      WriteProductValue(RegistryView::k32Bit, kDataFolderValue, REG_SZ,
                        Utf16LeBytes(L"C:\\ProgramData\\QueltOutOfMemory") + NulUnits(1));
  const std::string ini = WriteFileBytes(kIniPath, "[Common]\r\nCompatibleInstall=5.2.0.1184\r\n");
  MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  MsiSetExternalUIW(KeepInfo, INSTALLLOGMODE_INFO, nullptr);
  MSIHANDLE install = 0;
  const UINT opened = MsiOpenPackageW(argv[1], &install);
  if (CHECK_MSG(product.empty(), product) && CHECK_MSG(ini.empty(), ini) &&
      CHECK_MSG(opened == ERROR_SUCCESS, "MsiOpenPackage: " + std::to_string(opened))) {
    const struct {
      const char* name;
      failing_allocation::Failure failure;
    } modes[] = {{"one allocation fails", failing_allocation::Failure::kOnce},
                 {"every allocation from one on fails", failing_allocation::Failure::kFromThenOn}};
    for (const auto& mode : modes) {
      bool left_unset = false;
      const std::size_t runs = failing_allocation::SweepAllocations(
          mode.failure, [&](std::size_t number, failing_allocation::Failure failure) {
            CheckScope scope(std::string(mode.name) + ", number " + std::to_string(number));
            RunAction(install, failure, &left_unset);
          });
      std::printf("%s: %zu allocations failed in turn\n", mode.name, runs - 1);
      CheckScope scope(mode.name);
      CHECK_MSG(runs > 2, "the action made fewer than two allocations");
      CHECK_MSG(left_unset, "no failure left the property unset");
    }
    MsiCloseHandle(install);
  }
  RemoveProductKey(RegistryView::k32Bit);
  RemoveFile(kIniPath);
  return CheckSummary();
}
