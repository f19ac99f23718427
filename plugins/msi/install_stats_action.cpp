// The Windows Installer custom action InstallStatsGetItems. It builds the set
// that CreateStats(1) gives and hands each item to the package as the public
// property INSTALLSTATS_<NAME IN UPPER CASE>, so conditions and formatted
// fields can use it ([INSTALLSTATS_TESTID], NOT INSTALLSTATS_TESTID).
//
// It only reads, so it runs as an immediate action, and it never fails the
// installation: whatever goes wrong is written to the installer's log and
// the action still returns ERROR_SUCCESS. The item's absence is the package's
// answer to "not installed".
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <installstats.h>

#include "interface/set_operations.h"
#include "memory/allocation.h"

namespace {

constexpr wchar_t kPropertyPrefix[] = L"INSTALLSTATS_";
constexpr size_t kPropertyPrefixUnits = sizeof kPropertyPrefix / sizeof kPropertyPrefix[0] - 1;

// One line in the installer's log. The template in field 0 names the action;
// the texts go in fields 1 to 3, which the installer copies as they are, so
// brackets or braces in an item's value are not read as formatting. Field 4
// holds an error code, when there is one.
void Log(MSIHANDLE install, const wchar_t* line_template, const wchar_t* first = nullptr,
         const wchar_t* second = nullptr, const wchar_t* third = nullptr, UINT error = 0) {
  MSIHANDLE record = MsiCreateRecord(4);
  if (record == 0) {
    return;
  }
  MsiRecordSetStringW(record, 0, line_template);
  const wchar_t* texts[] = {first, second, third};
  for (UINT field = 1; field <= 3; ++field) {
    if (texts[field - 1] != nullptr) {
      MsiRecordSetStringW(record, field, texts[field - 1]);
    }
  }
  MsiRecordSetInteger(record, 4, static_cast<int>(error));
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

// The property's name, INSTALLSTATS_ and the item's name with ASCII letters in
// upper case (property names are ASCII identifiers); null for lack of memory.
// The caller releases it with ReleaseMemory.
wchar_t* PropertyNameOf(const wchar_t* item_name) {
  size_t name_units = 0;
  while (item_name[name_units] != L'\0') {
    ++name_units;
  }
  const size_t total_units = kPropertyPrefixUnits + name_units + 1;
  auto* property =
      static_cast<wchar_t*>(installstats::AllocateMemory(total_units * sizeof(wchar_t)));
  if (property == nullptr) {
    return nullptr;
  }
  for (size_t index = 0; index < kPropertyPrefixUnits; ++index) {
    property[index] = kPropertyPrefix[index];
  }
  for (size_t index = 0; index <= name_units; ++index) {
    const wchar_t unit = item_name[index];
    property[kPropertyPrefixUnits + index] =
        (unit >= L'a' && unit <= L'z') ? static_cast<wchar_t>(unit - L'a' + L'A') : unit;
  }
  return property;
}

// Sets the item's property and logs what became of it.
void PublishItem(MSIHANDLE install, const StatsItem& item) {
  if (item.name == nullptr) {
    Log(install, L"InstallStatsGetItems: an item could not be read (lack of memory)");
    return;
  }
  wchar_t* property = PropertyNameOf(item.name);
  if (property == nullptr) {
    Log(install,
        L"InstallStatsGetItems: [1]=[2], but its property could not be named (lack of memory)",
        item.name, item.value);
    return;
  }
  const UINT status = MsiSetPropertyW(install, property, item.value);
  if (status != ERROR_SUCCESS) {
    Log(install, L"InstallStatsGetItems: [1]=[2], but [3] could not be set (error [4])", item.name,
        item.value, property, status);
  } else if (item.value[0] == L'\0') {
    // Windows Installer has no empty properties: setting one to "" removes it.
    Log(install, L"InstallStatsGetItems: [1] is empty, so [3] stays unset", item.name, nullptr,
        property);
  } else {
    Log(install, L"InstallStatsGetItems: [1]=[2], set [3]", item.name, item.value, property);
  }
  installstats::ReleaseMemory(property);
}

}  // namespace

extern "C" UINT __stdcall InstallStatsGetItems(MSIHANDLE install) {
  Stats* stats = installstats::BuildStats(1);
  if (stats == nullptr) {
    Log(install,
        L"InstallStatsGetItems: the items could not be read (lack of memory); no property set");
    return ERROR_SUCCESS;
  }
  StatsItem item;
  unsigned items = 0;
  while (installstats::HandOutNextItem(stats, &item)) {
    PublishItem(install, item);
    ++items;
  }
  installstats::ReleaseStats(stats);
  if (items == 0) {
    Log(install, L"InstallStatsGetItems: no items; no property set");
  }
  return ERROR_SUCCESS;
}
