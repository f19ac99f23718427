// The image's entry point in every DLL of the project, in place of the mingw
// runtime's startup, which would run constructors, pseudo-relocations and
// thread-local storage that this code does not have: it draws the stack
// guard when the DLL is loaded, before any other code of it runs, unless the
// loader has drawn it already (stack_guard.cpp), and then hands every
// notification to DllMain.
//
// The guard is drawn as Windows' own modules draw their stack cookie, from
// values that differ between processes, threads and moments and from where
// the system placed the stack, read through kernel32 alone: the loader lock
// is held here, and no other DLL may be loaded.
#include <windows.h>

#include "hardening/stack_guard.h"

extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved);

namespace {

// Not protected itself: it changes the guard that a check would compare.
__attribute__((no_stack_protector)) std::uintptr_t DrawStackGuard() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  std::uintptr_t guard = reinterpret_cast<std::uintptr_t>(&counter);
  guard ^= static_cast<std::uintptr_t>(counter.QuadPart) ^
           static_cast<std::uintptr_t>(static_cast<std::uint64_t>(counter.QuadPart) >> 32);
  guard ^= now.dwLowDateTime ^ (static_cast<std::uintptr_t>(now.dwHighDateTime) << 16);
  guard ^= GetCurrentProcessId() ^ (static_cast<std::uintptr_t>(GetCurrentThreadId()) << 8);
  guard ^= GetTickCount();
  return guard == 0 || guard == installstats::kUndrawnStackGuard ? guard + 1 : guard;
}

}  // namespace

extern "C" {

__attribute__((no_stack_protector)) int __stdcall DllStartup(void* module, unsigned long reason,
                                                             void* reserved) {
  if (reason == DLL_PROCESS_ATTACH && __stack_chk_guard == installstats::kUndrawnStackGuard) {
    __stack_chk_guard = DrawStackGuard();
  }
  return DllMain(module, reason, reserved);
}

}  // extern "C"
