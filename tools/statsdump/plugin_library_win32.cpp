// Loading with LoadLibraryExW/GetProcAddress.
#include <windows.h>

#include <cstring>
#include <vector>

#include "plugin_library.h"

namespace statsdump {
namespace {

// The system's text for error, on one line, followed by its number.
std::string DescribeError(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string description;
  if (length != 0 && text != nullptr) {
    description = Utf16ToUtf8(text);
    for (char& c : description) {
      c = (c == '\r' || c == '\n') ? ' ' : c;
    }
    // Some texts name the file as an insert, which this form leaves as is.
    const std::size_t insert = description.find("%1");
    if (insert != std::string::npos) {
      description.replace(insert, 2, "the library");
    }
    while (!description.empty() && description.back() == ' ') {
      description.pop_back();
    }
    description += ' ';
  }
  LocalFree(text);
  return description + "(error " + std::to_string(error) + ")";
}

// Room for the headers that name a library's machine.
constexpr DWORD kHeaderBytes = 4096;

std::string HintForFile(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return "";
  }
  unsigned char bytes[kHeaderBytes];
  DWORD count = 0;
  const BOOL read = ReadFile(file, bytes, sizeof bytes, &count, nullptr);
  CloseHandle(file);
  return read ? OtherMachineHint(bytes, count) : "";
}

}  // namespace

void* LoadLibraryFile(const NativeString& path, std::string& problem) {
  // A full path makes the loader take exactly this file, not one of the same
  // name from the system folders, and find its dependencies beside it.
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::vector<wchar_t> full_path(size == 0 ? 1 : size);
  if (size == 0 || GetFullPathNameW(path.c_str(), size, full_path.data(), nullptr) >= size) {
    problem = "cannot be loaded: " + DescribeError(GetLastError());
    return nullptr;
  }
  // A broken file is reported here, not in a message box.
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExW(full_path.data(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD load_error = GetLastError();
  SetErrorMode(previous_mode);
  if (module == nullptr) {
    problem = "cannot be loaded: " + DescribeError(load_error);
    if (load_error == ERROR_BAD_EXE_FORMAT) {
      problem += HintForFile(full_path.data());
    }
  }
  return module;
}

void* FindLibrarySymbol(void* handle, const char* name) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
  void* untyped = nullptr;
  static_assert(sizeof(untyped) == sizeof(address));
  std::memcpy(&untyped, &address, sizeof(untyped));
  return untyped;
}

void UnloadLibraryFile(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace statsdump
