// Calls the plug-in's GetItem in this process as NSIS calls it (the item's
// name on a stack of GlobalAlloc'd entries, the variables, the extra
// parameters with the installer's flags), with the product installed, and
// makes each of its allocations (the set's, and its own name and value
// buffers) fail in turn, once and from then on. Whatever fails, GetItem must
// take the name off the stack, leave exactly one string in its place and
// release everything it allocated: the value with the error flag clear, or
// an empty string with the error flag set.
//
// The stack's entries are NSIS's own memory (GlobalAlloc, freed by the
// plug-in interface's popstring), outside the library's allocator: the sweep
// never fails them, and whether each was released shows only in the stack's
// shape afterwards.
//
// Built once for each flavour the tree makes, with the flavour's character
// type.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "check.h"
#include "fake_installer.h"
#include "file_fixture.h"
#include "installstats.h"
#include "registry_fixture.h"
#include "wide_text.h"

namespace wine_test {
namespace {

const std::wstring kValue = L"5.2.0.1184";
const std::wstring kDataFolder = L"C:\\ProgramData\\QueltNsisOutOfMemory";
const std::wstring kIniPath = kDataFolder + L"\\quelt5.ini";
// The script's own entry under the name, which GetItem must leave alone.
const std::wstring kBelow = L"below";

std::string Shown(const std::vector<std::wstring>& stack, int error_flag) {
  std::string text = "error flag " + std::to_string(error_flag) + ", stack:";
  for (const std::wstring& entry : stack) {
    text += " \"" + Readable(entry) + "\"";
  }
  return text;
}

// One call of GetItem for TestID, with the allocation the sweep chose
// failing. Notes whether it gave the empty string.
void RunGetItem(bool* gave_empty) {
  FakeInstaller installer;
  if (!CHECK(installer.Push(kBelow) && installer.Push(L"TestID"))) {
    return;
  }
  installer.CallGetItem();
  const bool failed = failing_allocation::FailedAllocations() != 0;
  const std::vector<std::wstring> stack = installer.PopAll();
  const int error_flag = installer.ErrorFlag();
  CHECK_MSG(failing_allocation::LiveBlocks() == 0,
            std::to_string(failing_allocation::LiveBlocks()) + " blocks left");
  const bool one_pushed = stack.size() == 2 && stack[1] == kBelow;
  const bool value = one_pushed && stack[0] == kValue && error_flag == 0;
  const bool empty = one_pushed && stack[0].empty() && error_flag == 1;
  if (!failed) {
    CHECK_MSG(value, Shown(stack, error_flag));
  } else {
    CHECK_MSG(value || empty, Shown(stack, error_flag));
  }
  *gave_empty = *gave_empty || empty;
}

// The allocations of building, walking and releasing the set alone, which
// GetItem's own buffers come on top of.
std::size_t SetAllocations() {
  failing_allocation::Reset();
  Stats* stats = CreateStats(1);
  StatsItem item;
  while (stats != nullptr && GetNextStatsItem(stats, &item)) {
  }
  FreeStats(stats);
  return failing_allocation::Allocations();
}

}  // namespace
}  // namespace wine_test

int wmain() {
  using namespace wine_test;
  const std::string product = WriteProductValue(RegistryView::k32Bit, kDataFolderValue, REG_SZ,
                                                Utf16LeBytes(kDataFolder) + NulUnits(1));
  const std::string ini = WriteFileBytes(kIniPath, "[Common]\r\nCompatibleInstall=5.2.0.1184\r\n");
  if (CHECK_MSG(product.empty(), product) && CHECK_MSG(ini.empty(), ini)) {
    const std::size_t set_allocations = SetAllocations();
    for (const auto& way : failing_allocation::kFailureWays) {
      bool gave_empty = false;
      const std::size_t runs = failing_allocation::SweepAllocations(
          way.failure, [&](std::size_t number, failing_allocation::Failure) {
            CheckScope scope(std::string(way.words) + ", number " + std::to_string(number));
            RunGetItem(&gave_empty);
          });
      std::printf("%s: %zu allocations failed in turn (%zu of them the set's)\n", way.words,
                  runs - 1, set_allocations);
      CheckScope scope(way.words);
      CHECK_MSG(runs > set_allocations + 1, "GetItem's own buffers were not among the allocations");
      CHECK_MSG(gave_empty, "no failure gave the empty string");
    }
  }
  RemoveProductKey(RegistryView::k32Bit);
  RemoveFile(kIniPath);
  return CheckSummary();
}
