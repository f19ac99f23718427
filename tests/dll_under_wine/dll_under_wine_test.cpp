// The real installstats.dll under Wine, called as a host calls it: each case
// writes the product's registry value and INI files with the real Windows
// API, then creates, walks and frees a set and compares every item unit for
// unit.
//
// Usage: dll_under_wine_test DLL win32|win64
// win64 means a 64-bit prefix, where the 32-bit DLL runs under WoW64 and the
// 64-bit DLL natively: the product's key is then written to the 32-bit view
// only (Wow6432Node), and a decoy key in the 64-bit view must never be read.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "call_probe.h"
#include "check.h"
#include "file_fixture.h"
#include "registry_fixture.h"
#include "stats_library.h"
#include "wide_text.h"

namespace wine_test {
namespace {

const std::wstring kFolder = L"C:\\quelt\\data";
const std::wstring kIniPath = kFolder + L"\\quelt5.ini";
const std::wstring kDecoyFolder = L"C:\\quelt\\decoy";

std::string CommonIni(const std::string& value) {
  return "[Common]\r\nCompatibleInstall=" + value + "\r\n";
}

// What a case leaves in the 32-bit view of the product's key.
enum class KeyState { kAbsent, kWithoutDataFolder, kWithDataFolder };

struct RegistrySetup {
  KeyState state;
  DWORD type;
  std::string data;
};

RegistrySetup DataFolder(const std::string& data, DWORD type = REG_SZ) {
  return {KeyState::kWithDataFolder, type, data};
}
RegistrySetup KeyAbsent() {
  return {KeyState::kAbsent, REG_NONE, {}};
}
RegistrySetup DataFolderAbsent() {
  return {KeyState::kWithoutDataFolder, REG_NONE, {}};
}

struct IniFile {
  std::wstring path;
  std::string bytes;
};

struct Item {
  std::wstring name;
  std::wstring value;
};

// What CreateStats gives: null, or a set holding items.
struct Outcome {
  bool null_set;
  std::vector<Item> items;
};

Outcome NullSet() {
  return {true, {}};
}
Outcome NoItems() {
  return {false, {}};
}
Outcome TestId(const std::wstring& value) {
  return {false, {{L"TestID", value}}};
}

struct Case {
  std::string name;
  RegistrySetup registry;
  std::vector<IniFile> files;
  Outcome expected;
  std::int32_t mode = 1;
};

const RegistrySetup kNormalValue = DataFolder(Utf16LeBytes(kFolder) + NulUnits(1));
const std::vector<IniFile> kNormalIni = {{kIniPath, CommonIni("ABC-123")}};

// A folder path of exactly units units below C:\quelt\long, in components
// short enough for any file system.
std::wstring LongFolder(std::size_t units) {
  std::wstring folder = L"C:\\quelt\\long";
  while (folder.size() < units) {
    std::size_t remaining = units - folder.size();
    std::size_t component = remaining > 201 ? 150 : remaining - 1;
    folder += L"\\" + std::wstring(component, L'd');
  }
  return folder;
}

std::string Digits(std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) {
    digits += static_cast<char>('0' + i % 10);
  }
  return digits;
}

std::vector<Case> Cases() {
  const std::string folder = Utf16LeBytes(kFolder);
  const std::wstring non_ascii_value = L"Gr\u00f6\u00dfe \u03a9 \u20ac \U0001F600";
  const std::wstring non_ascii_folder = L"C:\\quelt\\Donn\u00e9es \u03a9";
  const std::wstring longest_folder = LongFolder(519);
  const std::wstring readable_folder = LongFolder(259 - 11);  // 11 units of \quelt5.ini
  // Whichever file a path of \quelt5.ini alone names is told by its value.
  // The host runs in C:\, and Wine takes such a path from the root of the
  // current drive, not from the Windows folder.
  const std::vector<IniFile> root_and_windows_ini = {
      {L"C:\\quelt5.ini", CommonIni("DRIVE-ROOT")},
      {L"C:\\windows\\quelt5.ini", CommonIni("WINDOWS-FOLDER")}};
  return {
      {"normal value: n units and a terminator", kNormalValue, kNormalIni, TestId(L"ABC-123")},
      {"no terminator: 2n bytes", DataFolder(folder), kNormalIni, TestId(L"ABC-123")},
      {"two terminators: 2n+4 bytes", DataFolder(folder + NulUnits(2)), kNormalIni,
       TestId(L"ABC-123")},
      {"odd size without terminator: 2n+1 bytes", DataFolder(folder + "Q"), kNormalIni,
       TestId(L"ABC-123")},
      {"odd size with terminator: 2n+3 bytes", DataFolder(folder + NulUnits(1) + "Q"), kNormalIni,
       TestId(L"ABC-123")},
      {"1040 bytes: the folder ends at the first NUL",
       DataFolder(folder + NulUnits(1) + Utf16LeBytes(std::wstring(519 - kFolder.size(), L'x'))),
       kNormalIni, TestId(L"ABC-123")},
      // The INI read takes paths of up to 259 units; a 519-unit folder gives
      // a longer one, and the INI read then finds no file although it exists.
      {"1040 bytes: a folder of 519 units",
       DataFolder(Utf16LeBytes(longest_folder) + NulUnits(1)),
       {{longest_folder + L"\\quelt5.ini", CommonIni("LONG-FOLDER")}},
       TestId(L"")},
      {"a path of 259 units is read in full",
       DataFolder(Utf16LeBytes(readable_folder) + NulUnits(1)),
       {{readable_folder + L"\\quelt5.ini", CommonIni("LONG-FOLDER")}},
       TestId(L"LONG-FOLDER")},
      {"1042 bytes: no entry",
       DataFolder(folder + NulUnits(1) + Utf16LeBytes(std::wstring(520 - kFolder.size(), L'x'))),
       kNormalIni, NoItems()},
      {"0 bytes: the path is \\quelt5.ini alone", DataFolder(""), root_and_windows_ini,
       TestId(L"DRIVE-ROOT")},
      {"1 byte: the path is \\quelt5.ini alone", DataFolder("C"), root_and_windows_ini,
       TestId(L"DRIVE-ROOT")},
      {"2 bytes, a NUL unit: the path is \\quelt5.ini alone", DataFolder(NulUnits(1)),
       root_and_windows_ini, TestId(L"DRIVE-ROOT")},
      {"2 bytes, one unit and no terminator: a one-unit folder",
       DataFolder(Utf16LeBytes(L"q")),
       {{L"C:\\q\\quelt5.ini", CommonIni("ONE-UNIT")}},
       TestId(L"ONE-UNIT")},
      {"REG_EXPAND_SZ: no entry", DataFolder(folder + NulUnits(1), REG_EXPAND_SZ), kNormalIni,
       NoItems()},
      {"REG_BINARY: no entry", DataFolder(folder + NulUnits(1), REG_BINARY), kNormalIni, NoItems()},
      {"key absent: an empty set", KeyAbsent(), kNormalIni, NoItems()},
      {"DataFolder absent: an empty set", DataFolderAbsent(), kNormalIni, NoItems()},
      // The buffer still holds the folder when the INI read gives the default.
      {"INI file absent: an empty value", kNormalValue, {}, TestId(L"")},
      {"INI section absent: an empty value",
       kNormalValue,
       {{kIniPath, "[Other]\r\nCompatibleInstall=ABC-123\r\n"}},
       TestId(L"")},
      {"INI key absent: an empty value",
       kNormalValue,
       {{kIniPath, "[Common]\r\nOtherKey=ABC-123\r\n"}},
       TestId(L"")},
      {"INI value of 600 units: its first 519",
       kNormalValue,
       {{kIniPath, CommonIni(Digits(600))}},
       TestId(Widened(Digits(519)))},
      // The path then holds two backslashes, which Wine reads as one.
      {"folder ending in a backslash", DataFolder(Utf16LeBytes(kFolder + L"\\") + NulUnits(1)),
       kNormalIni, TestId(L"ABC-123")},
      {"non-ASCII value from a UTF-16LE INI file",
       kNormalValue,
       {{kIniPath, Utf16LeFile(L"[Common]\r\nCompatibleInstall=" + non_ascii_value + L"\r\n")}},
       TestId(non_ascii_value)},
      {"non-ASCII folder",
       DataFolder(Utf16LeBytes(non_ascii_folder) + NulUnits(1)),
       {{non_ascii_folder + L"\\quelt5.ini", CommonIni("NON-ASCII-FOLDER")}},
       TestId(L"NON-ASCII-FOLDER")},
      {"mode 0: an empty set, nothing read", kNormalValue, kNormalIni, NoItems(), 0},
      {"mode 2: null", kNormalValue, kNormalIni, NullSet(), 2},
      {"mode -1: null", kNormalValue, kNormalIni, NullSet(), -1},
  };
}

std::wstring Text(const StatsChar* text) {
  return text != nullptr ? text : L"<null>";
}

// Puts the product's key in the 32-bit view and the INI files as the case
// describes; in a 64-bit prefix, checks that the decoy is still in place.
void Install(const Case& test_case, bool prefix_64_bit) {
  const RegistrySetup& registry = test_case.registry;
  CHECK(RemoveProductKey(RegistryView::k32Bit));
  if (registry.state == KeyState::kWithoutDataFolder) {
    std::string error = WriteProductValue(RegistryView::k32Bit, L"OtherValue", REG_SZ,
                                          Utf16LeBytes(kFolder) + NulUnits(1));
    CHECK_MSG(error.empty(), error);
  } else if (registry.state == KeyState::kWithDataFolder) {
    std::string error =
        WriteProductValue(RegistryView::k32Bit, kDataFolderValue, registry.type, registry.data);
    CHECK_MSG(error.empty(), error);
  }
  if (prefix_64_bit) {
    std::string error = VerifyProductValue(RegistryView::k64Bit, kDataFolderValue, REG_SZ,
                                           Utf16LeBytes(kDecoyFolder) + NulUnits(1));
    CHECK_MSG(error.empty(), "decoy in the 64-bit view: " + error);
  }
  for (const IniFile& file : test_case.files) {
    std::string error = WriteFileBytes(file.path, file.bytes);
    CHECK_MSG(error.empty(), Readable(file.path) + ": " + error);
  }
}

void Uninstall(const Case& test_case) {
  for (const IniFile& file : test_case.files) {
    CHECK(RemoveFile(file.path));
  }
  CHECK(RemoveProductKey(RegistryView::k32Bit));
}

// Creates a set in the case's mode, walks it to the end, frees it, and
// compares what it held with what the case expects.
void CheckOutcome(const StatsLibrary& library, const Case& test_case) {
  Stats* set = library.create(test_case.mode);
  if (test_case.expected.null_set) {
    CHECK(set == nullptr);
    if (set != nullptr) {
      library.free(set);
    }
    return;
  }
  if (!CHECK(set != nullptr)) {
    return;
  }
  std::vector<Item> items;
  const std::size_t most = test_case.expected.items.size() + 1;
  for (std::size_t call = 0; call < most; ++call) {
    StatsItem item{};
    if (!library.get_next(set, &item)) {
      break;
    }
    CHECK(item.name != nullptr && item.value != nullptr);
    items.push_back({Text(item.name), Text(item.value)});
  }
  CHECK(library.free(set));

  const std::vector<Item>& expected = test_case.expected.items;
  CHECK_MSG(items.size() == expected.size(), std::to_string(items.size()) + " items");
  for (std::size_t i = 0; i < items.size() && i < expected.size(); ++i) {
    CHECK_MSG(items[i].name == expected[i].name, Readable(items[i].name));
    CHECK_MSG(
        items[i].value == expected[i].value,
        "got \"" + Readable(items[i].value) + "\", meant \"" + Readable(expected[i].value) + "\"");
  }
}

void RunCases(const StatsLibrary& library, bool prefix_64_bit) {
  for (const Case& test_case : Cases()) {
    CheckScope scope(test_case.name);
    int failures_before = Tally().failures;
    Install(test_case, prefix_64_bit);
    CheckOutcome(library, test_case);
    Uninstall(test_case);
    std::printf("[%s] %s\n", Tally().failures == failures_before ? " ok " : "FAIL",
                test_case.name.c_str());
  }
}

bool SameItem(const StatsItem& left, const StatsItem& right) {
  return left.name == right.name && left.value == right.value;
}

// The cursor only moves when an item is handed out, and a false result
// leaves the caller's item as it was.
void CheckWalkAndFree(const StatsLibrary& library, bool prefix_64_bit) {
  CheckScope scope("walking and freeing a set");
  Case normal{"", kNormalValue, kNormalIni, TestId(L"ABC-123")};
  Install(normal, prefix_64_bit);
  Stats* set = library.create(1);
  if (CHECK(set != nullptr)) {
    const StatsItem sentinel{L"sentinel name", L"sentinel value"};
    StatsItem item = sentinel;
    CHECK(library.get_next(set, nullptr) == 0);
    CHECK(library.get_next(nullptr, &item) == 0);
    CHECK(SameItem(item, sentinel));
    CHECK(library.get_next(set, &item) == 1);
    CHECK_MSG(Text(item.name) == L"TestID" && Text(item.value) == L"ABC-123",
              Readable(Text(item.name)) + "=" + Readable(Text(item.value)));
    const StatsItem first = item;
    CHECK(library.get_next(set, &item) == 0);
    CHECK(SameItem(item, first));
    CHECK(library.get_next(set, &item) == 0);
    CHECK(SameItem(item, first));
    CHECK(library.free(nullptr) == 0);
    CHECK(library.free(set) == 1);
  }

  // Two live sets hold separate copies and are walked independently.
  Stats* older = library.create(1);
  Stats* newer = library.create(1);
  if (CHECK(older != nullptr && newer != nullptr)) {
    StatsItem from_newer{};
    StatsItem from_older{};
    CHECK(library.get_next(newer, &from_newer) == 1);
    CHECK(library.get_next(newer, &from_newer) == 0);
    CHECK(library.get_next(older, &from_older) == 1);
    CHECK(from_older.value != from_newer.value);
    CHECK(Text(from_older.value) == Text(from_newer.value));
    CHECK(library.free(older) == 1);
    CHECK(Text(from_newer.value) == L"ABC-123");
    CHECK(library.free(newer) == 1);
  }
  Uninstall(normal);
  std::printf("[done] walking and freeing\n");
}

// A host that declares the boolean results as 32-bit integers reads exactly
// 1 or 0: each call is made with the result register full of 0xA5 bytes, and
// the whole register (EAX, RAX) must hold the result afterwards.
void CheckWholeRegisterResults(const StatsLibrary& library, bool prefix_64_bit) {
  CheckScope scope("whole result register");
  Case normal{"", kNormalValue, kNormalIni, TestId(L"ABC-123")};
  Install(normal, prefix_64_bit);
  Stats* full = library.create(1);
  Stats* empty = library.create(0);
  if (CHECK(full != nullptr && empty != nullptr)) {
    const void* get_next = reinterpret_cast<const void*>(library.get_next);
    const void* free = reinterpret_cast<const void*>(library.free);
    StatsItem item{};
    struct Call {
      const char* name;
      const void* function;
      Stats* stats;
      StatsItem* item;
      std::uintptr_t result;
    };
    // In this order: each call leaves the sets as the next one needs them.
    const Call calls[] = {
        {"GetNextStatsItem hands out an item", get_next, full, &item, 1},
        {"GetNextStatsItem past the last item", get_next, full, &item, 0},
        {"GetNextStatsItem on an empty set", get_next, empty, &item, 0},
        {"GetNextStatsItem with a null item", get_next, empty, nullptr, 0},
        {"GetNextStatsItem with a null set", get_next, nullptr, &item, 0},
        {"FreeStats on a walked set", free, full, nullptr, 1},
        {"FreeStats on an empty set", free, empty, nullptr, 1},
        {"FreeStats with a null set", free, nullptr, nullptr, 0},
    };
    for (const Call& call : calls) {
      const std::uintptr_t result =
          ResultRegisterAfterCall(call.function, reinterpret_cast<std::uintptr_t>(call.stats),
                                  reinterpret_cast<std::uintptr_t>(call.item));
      char text[40];
      std::snprintf(text, sizeof(text), "register 0x%llx", static_cast<unsigned long long>(result));
      CHECK_MSG(result == call.result, std::string(call.name) + ": " + text);
    }
  }
  Uninstall(normal);
  std::printf("[done] whole result register\n");
}

#if defined(__i386__)
void CheckCallingConvention(const StatsLibrary& library) {
  CheckScope scope("the caller removes the arguments (cdecl)");
  // Arguments for which the exports allocate nothing: mode 2 and null sets.
  CHECK(StackBytesRemovedByCallee(reinterpret_cast<const void*>(library.create), 2, 0) == 0);
  CHECK(StackBytesRemovedByCallee(reinterpret_cast<const void*>(library.get_next), 0, 0) == 0);
  CHECK(StackBytesRemovedByCallee(reinterpret_cast<const void*>(library.free), 0, 0) == 0);
  std::printf("[done] calling convention\n");
}
#endif

// In a 64-bit prefix, the 64-bit view holds a product key of its own that
// names another folder with another INI value.
void InstallDecoy() {
  CheckScope scope("decoy in the 64-bit view");
  std::string error = WriteProductValue(RegistryView::k64Bit, kDataFolderValue, REG_SZ,
                                        Utf16LeBytes(kDecoyFolder) + NulUnits(1));
  CHECK_MSG(error.empty(), error);
  error = WriteFileBytes(kDecoyFolder + L"\\quelt5.ini", CommonIni("DECOY-64"));
  CHECK_MSG(error.empty(), error);
}

bool RunningUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace
}  // namespace wine_test

int wmain(int argc, wchar_t** argv) {
  using namespace wine_test;
  if (argc != 3 || (std::wstring(argv[2]) != L"win32" && std::wstring(argv[2]) != L"win64")) {
    std::fprintf(stderr, "usage: wine_dll_test DLL win32|win64\n");
    return 64;
  }
  // Only a 32-bit host in a 64-bit prefix runs under WoW64.
  const bool prefix_64_bit = std::wstring(argv[2]) == L"win64";
  const bool wow64 = prefix_64_bit && sizeof(void*) == 4;
  if (!CHECK_MSG(RunningUnderWow64() == wow64, "the prefix is not what its name says")) {
    return CheckSummary();
  }

  // The DLL's path is taken as given before the host moves to C:\, where a
  // path of "\quelt5.ini" alone then points.
  wchar_t dll_path[MAX_PATH];
  DWORD length = GetFullPathNameW(argv[1], MAX_PATH, dll_path, nullptr);
  CHECK(length > 0 && length < MAX_PATH);
  CHECK(SetCurrentDirectoryW(L"C:\\"));

  StatsLibrary library(dll_path);
  if (!CHECK_MSG(library.Loaded(), library.Error())) {
    return CheckSummary();
  }
  if (prefix_64_bit) {
    InstallDecoy();
  }
#if defined(__i386__)
  CheckCallingConvention(library);
#endif
  RunCases(library, prefix_64_bit);
  CheckWalkAndFree(library, prefix_64_bit);
  CheckWholeRegisterResults(library, prefix_64_bit);
  return CheckSummary();
}
