// Loads each DLL given and reads its stack cookie, which the image's
// load-config directory names: once the DLL is loaded it must have been
// drawn (by the loader or by the DLL's entry point), or every stack check in
// the DLL compares against a value that anyone can read in the file.
//
// Usage: stack_guard_test DLL...
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "hardening/stack_guard.h"

namespace {

// The cookie's address in the loaded image, or null without a load config.
const std::uintptr_t* CookieOf(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG];
  if (directory.VirtualAddress == 0) {
    return nullptr;
  }
  const auto* config =
      reinterpret_cast<const IMAGE_LOAD_CONFIG_DIRECTORY*>(base + directory.VirtualAddress);
  return reinterpret_cast<const std::uintptr_t*>(config->SecurityCookie);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    HMODULE module = LoadLibraryW(argv[i]);
    if (module == nullptr) {
      std::printf("FAIL %ls: does not load (error %lu)\n", argv[i], GetLastError());
      ++failures;
      continue;
    }
    const std::uintptr_t* cookie = CookieOf(module);
    if (cookie == nullptr) {
      std::printf("FAIL %ls: no load-config directory naming a cookie\n", argv[i]);
      ++failures;
    } else if (*cookie == installstats::kUndrawnStackGuard || *cookie == 0) {
      std::printf("FAIL %ls: the stack cookie was not drawn (0x%llx)\n", argv[i],
                  static_cast<unsigned long long>(*cookie));
      ++failures;
    } else {
      std::printf("ok   %ls: the stack cookie was drawn\n", argv[i]);
    }
    FreeLibrary(module);
  }
  return failures == 0 && argc > 1 ? 0 : 1;
}
