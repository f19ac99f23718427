// The stack protector's guard in the Windows builds (stack_guard.cpp), drawn
// by the loader or by a DLL's startup routine (dll_startup.cpp).
#ifndef INSTALLSTATS_HARDENING_STACK_GUARD_H
#define INSTALLSTATS_HARDENING_STACK_GUARD_H

#include <cstdint>

extern "C" std::uintptr_t __stack_chk_guard;

namespace installstats {

// The guard's value until it is drawn: the value by which Windows' loader
// tells a stack cookie that it is to draw.
#ifdef _WIN64
constexpr std::uintptr_t kUndrawnStackGuard = 0x00002B992DDFA232ULL;
#else
constexpr std::uintptr_t kUndrawnStackGuard = 0xBB40E64EU;
#endif

}  // namespace installstats

#endif  // INSTALLSTATS_HARDENING_STACK_GUARD_H
