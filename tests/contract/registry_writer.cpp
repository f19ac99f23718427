// Writes registry keys and values for the contract cases with the real
// Windows calls, run under Wine in a throwaway prefix. Reads its commands on
// standard input, one a line, fields separated by TAB:
//   key    VIEW KEY                          creates the key below HKLM
//   value  VIEW KEY NAME TYPE DATA [AFTER]   RegSetValueExW with DATA's bytes
//   reglink VIEW KEY TARGET                  a link to TARGET (a full path,
//                                            \Registry\Machine\...)
// VIEW is 32 (the view of this 32-bit program) or 64 (the 64-bit view, with
// KEY_WOW64_64KEY; such lines are skipped where there is no 64-bit view).
// TYPE is a number or sz, expand_sz, binary, dword, multi_sz, none. DATA is
// hex; AFTER (hex, "5a5a5a5a" if not given) is placed right after DATA in
// the buffer passed in, since what follows the data can matter to Wine.
// An empty NAME is the key's default value. Lines starting with '#' and
// other commands (handled by the runner) are ignored.
#include <windows.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "probe_text.h"

namespace {

bool HasSixtyFourBitView() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool ParseView(const std::string& text, REGSAM* view) {
  if (text == "32") {
    *view = 0;
  } else if (text == "64") {
    *view = KEY_WOW64_64KEY;
  } else {
    return false;
  }
  return true;
}

bool ParseType(const std::string& text, DWORD* type) {
  static const struct {
    const char* name;
    DWORD type;
  } kNames[] = {{"none", REG_NONE},     {"sz", REG_SZ},       {"expand_sz", REG_EXPAND_SZ},
                {"binary", REG_BINARY}, {"dword", REG_DWORD}, {"multi_sz", REG_MULTI_SZ}};
  for (const auto& entry : kNames) {
    if (text == entry.name) {
      *type = entry.type;
      return true;
    }
  }
  std::uint32_t number = 0;
  if (!probe::ParseNumber(text, &number)) {
    return false;
  }
  *type = number;
  return true;
}

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Creates the key at path (its parent in the given view) as a link to
// target. RegCreateKeyExW makes no link under Wine; NtCreateKey does.
std::string CreateLink(const std::u16string& path, REGSAM view, const std::u16string& target) {
  using CreateKeyFunction = LONG(WINAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, ULONG,
                                          PUNICODE_STRING, ULONG, PULONG);
  auto create_key = reinterpret_cast<CreateKeyFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateKey")));
  std::size_t split = path.rfind(u'\\');
  if (create_key == nullptr || split == std::u16string::npos) {
    return "no NtCreateKey, or no parent key";
  }
  HKEY parent = nullptr;
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(path.substr(0, split)), 0, nullptr, 0,
                                KEY_ALL_ACCESS | view, nullptr, &parent, nullptr);
  if (status != ERROR_SUCCESS) {
    return "RegCreateKeyExW failed for the link's parent: " + std::to_string(status);
  }
  std::u16string name = path.substr(split + 1);
  UNICODE_STRING unicode_name;
  unicode_name.Buffer = const_cast<wchar_t*>(Wide(name));
  unicode_name.Length = static_cast<USHORT>(name.size() * sizeof(char16_t));
  unicode_name.MaximumLength = unicode_name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicode_name, OBJ_CASE_INSENSITIVE, parent, nullptr);
  HANDLE link = nullptr;
  LONG created = create_key(&link, KEY_ALL_ACCESS | view, &attributes, 0, nullptr,
                            REG_OPTION_CREATE_LINK, nullptr);
  RegCloseKey(parent);
  if (created != 0) {
    return "NtCreateKey failed: " + std::to_string(created);
  }
  // A link's target is stored without a terminator.
  status = RegSetValueExW(static_cast<HKEY>(link), L"SymbolicLinkValue", 0, REG_LINK,
                          reinterpret_cast<const BYTE*>(target.data()),
                          static_cast<DWORD>(target.size() * sizeof(char16_t)));
  RegCloseKey(static_cast<HKEY>(link));
  if (status != ERROR_SUCCESS) {
    return "RegSetValueExW failed for the link: " + std::to_string(status);
  }
  return "";
}

// Runs one command; a message on failure.
std::string Run(const std::vector<std::string>& fields, bool sixty_four_bit) {
  const std::string& command = fields[0];
  bool is_key = command == "key" && fields.size() == 3;
  bool is_value = command == "value" && (fields.size() == 6 || fields.size() == 7);
  bool is_link = command == "reglink" && fields.size() == 4;
  if (!is_key && !is_value && !is_link) {
    return "malformed";
  }
  REGSAM view = 0;
  if (!ParseView(fields[1], &view)) {
    return "bad view";
  }
  if (view == KEY_WOW64_64KEY && !sixty_four_bit) {
    return "";
  }
  std::u16string path = probe::Utf8ToUtf16(fields[2]);
  if (is_link) {
    return CreateLink(path, view, probe::Utf8ToUtf16(fields[3]));
  }
  HKEY key = nullptr;
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(path), 0, nullptr, 0,
                                KEY_ALL_ACCESS | view, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    return "RegCreateKeyExW failed: " + std::to_string(status);
  }
  if (is_value) {
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> after;
    if (!ParseType(fields[4], &type) || !probe::ParseHex(fields[5], &data) ||
        !probe::ParseHex(fields.size() == 7 ? fields[6] : "5a5a5a5a", &after)) {
      RegCloseKey(key);
      return "bad type or hex";
    }
    std::vector<std::uint8_t> buffer = data;
    buffer.insert(buffer.end(), after.begin(), after.end());
    buffer.push_back(0);  // never an empty vector's null data pointer
    status = RegSetValueExW(key, Wide(probe::Utf8ToUtf16(fields[3])), 0, type, buffer.data(),
                            static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      return "RegSetValueExW failed: " + std::to_string(status);
    }
  }
  RegCloseKey(key);
  return "";
}

}  // namespace

int main() {
  _setmode(_fileno(stdin), _O_BINARY);
  bool sixty_four_bit = HasSixtyFourBitView();
  std::string line;
  for (int number = 1; std::getline(std::cin, line); ++number) {
    std::vector<std::string> fields = probe::SplitFields(line);
    if (fields[0] != "key" && fields[0] != "value" && fields[0] != "reglink") {
      continue;
    }
    std::string failure = Run(fields, sixty_four_bit);
    if (!failure.empty()) {
      std::cerr << "line " << number << ": " << failure << ": " << line << '\n';
      return 1;
    }
  }
  return 0;
}
