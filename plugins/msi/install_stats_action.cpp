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

#include "memory/growable_buffer.h"
#include "owned_stats.h"

namespace {

using installstats::GrowableBuffer;

constexpr wchar_t kPropertyPrefix[] = L"INSTALLSTATS_";

size_t LengthOf(const wchar_t* text) {
  size_t units = 0;
  while (text[units] != L'\0') {
    ++units;
  }
  return units;
}

// One line of the installer's log. MsiProcessMessage formats the line as a
// template, and Wine formats the texts of a record's fields too, so the
// line goes in field 0 alone with every [ ] { } of a text written as [\c]:
// a value then reaches the log as it is. A line that meets a lack of memory
// is dropped.
class LogLine {
 public:
  // The action's own words, which hold no formatting characters.
  LogLine& Words(const wchar_t* words) {
    complete_ = complete_ && units_.AppendTerminated(words, LengthOf(words));
    return *this;
  }
  // A text from outside (an item's name or value), escaped.
  LogLine& Text(const wchar_t* text) {
    for (; complete_ && *text != L'\0'; ++text) {
      const wchar_t unit = *text;
      if (unit == L'[' || unit == L']' || unit == L'{' || unit == L'}') {
        const wchar_t escaped[] = {L'[', L'\\', unit, L']'};
        complete_ = units_.AppendTerminated(escaped, 4);
      } else {
        complete_ = units_.AppendTerminated(&unit, 1);
      }
    }
    return *this;
  }
  LogLine& Number(UINT number) {
    wchar_t digits[10];
    wchar_t* const end = digits + sizeof digits / sizeof digits[0];
    wchar_t* first = end;
    do {
      *--first = static_cast<wchar_t>(L'0' + number % 10);
      number /= 10;
    } while (number != 0);
    complete_ = complete_ && units_.AppendTerminated(first, static_cast<size_t>(end - first));
    return *this;
  }

  void Send(MSIHANDLE install) {
    if (!complete_) {
      return;
    }
    MSIHANDLE record = MsiCreateRecord(0);
    if (record == 0) {
      return;
    }
    MsiRecordSetStringW(record, 0, units_.Data());
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
    MsiCloseHandle(record);
  }

 private:
  GrowableBuffer<wchar_t> units_;
  bool complete_ = true;
};

LogLine ActionLine() {
  LogLine line;
  line.Words(L"InstallStatsGetItems: ");
  return line;
}

// The item's property, INSTALLSTATS_ and the item's name with ASCII letters in
// upper case (property names are ASCII identifiers). False for lack of memory.
bool NamePropertyOf(const wchar_t* item_name, GrowableBuffer<wchar_t>* property) {
  if (!property->AppendTerminated(kPropertyPrefix, LengthOf(kPropertyPrefix))) {
    return false;
  }
  for (; *item_name != L'\0'; ++item_name) {
    const wchar_t unit = *item_name;
    const wchar_t upper =
        unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - L'a' + L'A') : unit;
    if (!property->AppendTerminated(&upper, 1)) {
      return false;
    }
  }
  return true;
}

// Sets the item's property and logs what became of it.
void PublishItem(MSIHANDLE install, const StatsItem& item) {
  if (item.name == nullptr) {
    ActionLine().Words(L"an item could not be read (lack of memory)").Send(install);
    return;
  }
  GrowableBuffer<wchar_t> property;
  if (!NamePropertyOf(item.name, &property)) {
    ActionLine()
        .Text(item.name)
        .Words(L"=")
        .Text(item.value)
        .Words(L", but its property could not be named (lack of memory)")
        .Send(install);
    return;
  }
  const UINT status = MsiSetPropertyW(install, property.Data(), item.value);
  LogLine line = ActionLine();
  line.Text(item.name).Words(L"=").Text(item.value);
  if (status != ERROR_SUCCESS) {
    line.Words(L", but ")
        .Text(property.Data())
        .Words(L" could not be set (error ")
        .Number(status)
        .Words(L")");
  } else if (item.value[0] == L'\0') {
    // Windows Installer has no empty properties: setting one to "" removes it.
    line.Words(L", empty, so ").Text(property.Data()).Words(L" stays unset");
  } else {
    line.Words(L", set ").Text(property.Data());
  }
  line.Send(install);
}

}  // namespace

extern "C" UINT __stdcall InstallStatsGetItems(MSIHANDLE install) {
  installstats_plugin::OwnedStats stats(1);
  if (!stats.IsBuilt()) {
    ActionLine()
        .Words(L"the items could not be read (lack of memory); no property set")
        .Send(install);
    return ERROR_SUCCESS;
  }
  StatsItem item;
  unsigned items = 0;
  while (stats.Next(&item)) {
    PublishItem(install, item);
    ++items;
  }
  if (items == 0) {
    ActionLine().Words(L"no items; no property set").Send(install);
  }
  return ERROR_SUCCESS;
}
