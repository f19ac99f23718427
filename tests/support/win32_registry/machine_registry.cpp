#include "machine_registry.h"

#include <winternl.h>

namespace test_registry {

const std::string kBytesAfterData = "\x5a\x5a\x5a\x5a";

namespace {

std::string Failed(const char* call, LONG status) {
  return std::string(call) + " failed: " + std::to_string(status);
}

}  // namespace

std::string CreateMachineKey(const wchar_t* key, REGSAM view_flag) {
  HKEY created = nullptr;
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | view_flag,
                                nullptr, &created, nullptr);
  if (status != ERROR_SUCCESS) {
    return Failed("RegCreateKeyExW", status);
  }
  RegCloseKey(created);
  return {};
}

std::string WriteMachineValue(const wchar_t* key, REGSAM view_flag, const wchar_t* value_name,
                              DWORD type, const std::string& data, const std::string& after) {
  HKEY opened = nullptr;
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | view_flag,
                                nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) {
    return Failed("RegCreateKeyExW", status);
  }
  // One byte more than is handed over, so that the buffer is never empty.
  const std::string buffer = data + after + '\0';
  status = RegSetValueExW(opened, value_name, 0, type, reinterpret_cast<const BYTE*>(buffer.data()),
                          static_cast<DWORD>(data.size()));
  RegCloseKey(opened);
  return status == ERROR_SUCCESS ? std::string() : Failed("RegSetValueExW", status);
}

std::string CreateMachineLink(const std::wstring& key, REGSAM view_flag,
                              const std::wstring& target) {
  using CreateKeyFunction = LONG(WINAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, ULONG,
                                          PUNICODE_STRING, ULONG, PULONG);
  auto create_key = reinterpret_cast<CreateKeyFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateKey")));
  const std::size_t split = key.rfind(L'\\');
  if (create_key == nullptr || split == std::wstring::npos) {
    return "no NtCreateKey, or no parent key";
  }
  HKEY parent = nullptr;
  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.substr(0, split).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | view_flag, nullptr, &parent, nullptr);
  if (status != ERROR_SUCCESS) {
    return Failed("RegCreateKeyExW for the link's parent", status);
  }
  std::wstring name = key.substr(split + 1);
  UNICODE_STRING unicode_name;
  unicode_name.Buffer = &name[0];
  unicode_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  unicode_name.MaximumLength = unicode_name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicode_name, OBJ_CASE_INSENSITIVE, parent, nullptr);
  HANDLE link = nullptr;
  LONG created = create_key(&link, KEY_ALL_ACCESS | view_flag, &attributes, 0, nullptr,
                            REG_OPTION_CREATE_LINK, nullptr);
  RegCloseKey(parent);
  if (created != 0) {
    return Failed("NtCreateKey", created);
  }
  // A link's target is stored without a terminator.
  status = RegSetValueExW(static_cast<HKEY>(link), L"SymbolicLinkValue", 0, REG_LINK,
                          reinterpret_cast<const BYTE*>(target.data()),
                          static_cast<DWORD>(target.size() * sizeof(wchar_t)));
  RegCloseKey(static_cast<HKEY>(link));
  return status == ERROR_SUCCESS ? std::string() : Failed("RegSetValueExW for the link", status);
}

}  // namespace test_registry
