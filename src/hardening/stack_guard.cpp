// The stack protector's guard and its failure routine in the Windows builds,
// which the compiler's -fstack-protector-strong checks against, and the
// load-config directory that names the guard as the image's stack cookie.
// The toolchain's own routine (libssp) would bring a console writer, a random
// source and their imports into every DLL; these need nothing.
//
// The guard starts with the value that marks a cookie not yet drawn. A
// loader that reads the load-config directory draws it when it maps the
// image; dll_startup.cpp draws it when the loader did not.
#include "hardening/stack_guard.h"

#include <windows.h>

#include <cstddef>

extern "C" {

std::uintptr_t __stack_chk_guard = installstats::kUndrawnStackGuard;

// __fastfail: interrupt 0x29 with the reason in ECX (RCX); the system ends
// the process at once, as a failed stack cookie check does in Windows' own
// modules, without running any handler on the smashed stack.
[[noreturn]] void __stack_chk_fail() {
  __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
  __builtin_unreachable();
}

// The linker points the image's load-config directory at this record by its
// name. It names the cookie and nothing else: no exception handlers (the x86
// builds are marked as having none), every other setting at its default.
struct LoadConfig {
  DWORD size;
  BYTE settings[offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, SecurityCookie) - sizeof(DWORD)];
  std::uintptr_t security_cookie;
  std::uintptr_t exception_handler_table;
  std::uintptr_t exception_handler_count;
};
static_assert(sizeof(LoadConfig) == sizeof(IMAGE_LOAD_CONFIG_DIRECTORY), "the system's layout");

extern const LoadConfig _load_config_used;
const LoadConfig _load_config_used = {
    sizeof(LoadConfig), {}, reinterpret_cast<std::uintptr_t>(&__stack_chk_guard), 0, 0};

}  // extern "C"
