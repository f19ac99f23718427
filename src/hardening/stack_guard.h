// The stack protector's guard in the Windows builds (stack_guard.cpp), drawn
// by a DLL's startup routine (dll_startup.cpp).
#ifndef INSTALLSTATS_HARDENING_STACK_GUARD_H
#define INSTALLSTATS_HARDENING_STACK_GUARD_H

#include <cstdint>

extern "C" std::uintptr_t __stack_chk_guard;

namespace installstats {

// The guard's value until it is drawn, as in a program that draws none.
constexpr std::uintptr_t kUndrawnStackGuard = static_cast<std::uintptr_t>(0x2B992DDFA232ULL);

}  // namespace installstats

#endif  // INSTALLSTATS_HARDENING_STACK_GUARD_H
