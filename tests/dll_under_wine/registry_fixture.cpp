#include "registry_fixture.h"

#include <cstdio>

#include "machine_registry.h"

namespace wine_test {

const wchar_t kProductKey[] = L"Software\\QUELT Software\\Quelt";
const wchar_t kDataFolderValue[] = L"DataFolder";

namespace {

REGSAM Access(RegistryView view, REGSAM rights) {
  return rights | static_cast<REGSAM>(view);
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof(digits), "%02x ", byte);
    text += digits;
  }
  return text;
}

}  // namespace

bool RemoveProductKey(RegistryView view) {
  LSTATUS status = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kProductKey, static_cast<REGSAM>(view), 0);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::string WriteProductValue(RegistryView view, const wchar_t* value_name, DWORD type,
                              const std::string& data) {
  std::string error = test_registry::WriteMachineValue(kProductKey, static_cast<REGSAM>(view),
                                                       value_name, type, data);
  return error.empty() ? VerifyProductValue(view, value_name, type, data) : error;
}

std::string VerifyProductValue(RegistryView view, const wchar_t* value_name, DWORD type,
                               const std::string& data) {
  HKEY key = nullptr;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, Access(view, KEY_QUERY_VALUE), &key);
  if (status != ERROR_SUCCESS) {
    return "RegOpenKeyExW failed with " + std::to_string(status);
  }
  std::string stored(4096, '\0');
  DWORD stored_type = 0;
  DWORD stored_size = static_cast<DWORD>(stored.size());
  status = RegQueryValueExW(key, value_name, nullptr, &stored_type,
                            reinterpret_cast<BYTE*>(&stored[0]), &stored_size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    return "RegQueryValueExW failed with " + std::to_string(status);
  }
  stored.resize(stored_size);
  if (stored_type != type || stored != data) {
    return "stored type " + std::to_string(stored_type) + ", " + std::to_string(stored_size) +
           " bytes: " + Hex(stored) + "; meant type " + std::to_string(type) + ", " +
           std::to_string(data.size()) + " bytes: " + Hex(data);
  }
  return {};
}

}  // namespace wine_test
