// The stack protector's guard and its failure routine in the Windows builds,
// which the compiler's -fstack-protector-strong checks against. The
// toolchain's own (libssp) would bring a console writer, a random source and
// their imports into every DLL; these need nothing. dll_startup.cpp draws the
// guard when a DLL is loaded.
#include "hardening/stack_guard.h"

#include <windows.h>

extern "C" {

std::uintptr_t __stack_chk_guard = installstats::kUndrawnStackGuard;

// __fastfail: interrupt 0x29 with the reason in ECX (RCX); the system ends
// the process at once, as a failed stack cookie check does in Windows' own
// modules, without running any handler on the smashed stack.
[[noreturn]] void __stack_chk_fail() {
  __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
  __builtin_unreachable();
}

}  // extern "C"
