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

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "machine_registry.h"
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

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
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
  const std::u16string path = probe::Utf8ToUtf16(fields[2]);
  if (is_link) {
    const std::u16string target = probe::Utf8ToUtf16(fields[3]);
    return test_registry::CreateMachineLink(std::wstring(path.begin(), path.end()), view,
                                            std::wstring(target.begin(), target.end()));
  }
  if (is_key) {
    return test_registry::CreateMachineKey(Wide(path), view);
  }
  DWORD type = 0;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> after;
  if (!ParseType(fields[4], &type) || !probe::ParseHex(fields[5], &data) ||
      (fields.size() == 7 && !probe::ParseHex(fields[6], &after))) {
    return "bad type or hex";
  }
  return test_registry::WriteMachineValue(
      Wide(path), view, Wide(probe::Utf8ToUtf16(fields[3])), type, Bytes(data),
      fields.size() == 7 ? Bytes(after) : test_registry::kBytesAfterData);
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
