#include "sample_installation.h"

#include <windows.h>

#include <cstdio>

#include "machine_registry.h"

namespace bench {

const wchar_t kProductKey[] = L"Software\\QUELT Software\\Quelt";
const wchar_t kDataFolderValue[] = L"DataFolder";

namespace {

const wchar_t kSampleFolder[] = L"C:\\QUELT\\Data";
const char kSampleIni[] = "[Common]\r\nCompatibleInstall=BENCH-5.0.1\r\n";

// The key is read and written in the 32-bit view, which both builds of the
// library read.

// The folder that the product's key names, or empty when there is none.
std::wstring InstalledFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS) {
    return {};
  }
  wchar_t folder[521] = {};
  DWORD type = 0;
  DWORD size = 1040;
  LSTATUS status = RegQueryValueExW(key, kDataFolderValue, nullptr, &type,
                                    reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    return {};
  }
  return std::wstring(folder, size / sizeof(wchar_t)).c_str();
}

bool WriteFolderValue() {
  const std::string data(reinterpret_cast<const char*>(kSampleFolder), sizeof(kSampleFolder));
  return test_registry::WriteMachineValue(kProductKey, KEY_WOW64_32KEY, kDataFolderValue, REG_SZ,
                                          data)
      .empty();
}

bool WriteIniFile(const std::wstring& folder, const std::wstring& path) {
  // Every folder on the way, after the drive, and then the folder itself.
  for (std::size_t end = folder.find(L'\\', 3);; end = folder.find(L'\\', end + 1)) {
    CreateDirectoryW(folder.substr(0, end).c_str(), nullptr);
    if (end == std::wstring::npos) {
      break;
    }
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  BOOL wrote = WriteFile(file, kSampleIni, sizeof(kSampleIni) - 1, &written, nullptr);
  CloseHandle(file);
  return wrote && written == sizeof(kSampleIni) - 1;
}

}  // namespace

std::wstring EnsureSampleInstallation() {
  std::wstring folder = InstalledFolder();
  if (folder.empty()) {
    if (!WriteFolderValue()) {
      return {};
    }
    folder = kSampleFolder;
    std::printf("wrote the sample registry value\n");
  }
  std::wstring path = folder + L"\\quelt5.ini";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!WriteIniFile(folder, path)) {
      return {};
    }
    std::printf("wrote the sample INI file\n");
  }
  return path;
}

}  // namespace bench
