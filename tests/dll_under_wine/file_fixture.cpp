#include "file_fixture.h"

#include <windows.h>

namespace wine_test {
namespace {

// Creates every folder on the way to the file at path, after its drive.
bool CreateFolders(const std::wstring& path) {
  for (std::size_t separator = path.find(L'\\', 3); separator != std::wstring::npos;
       separator = path.find(L'\\', separator + 1)) {
    std::wstring folder = path.substr(0, separator);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  if (!CreateFolders(path)) {
    return "CreateDirectoryW failed with " + std::to_string(GetLastError());
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return "CreateFileW failed with " + std::to_string(GetLastError());
  }
  DWORD written = 0;
  BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != bytes.size()) {
    return "WriteFile failed with " + std::to_string(GetLastError());
  }
  return {};
}

bool RemoveFile(const std::wstring& path) {
  return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

}  // namespace wine_test
