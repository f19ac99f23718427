// Calls an export in ways that C++ cannot express, to see what the call
// leaves in registers the compiler would hide.
#ifndef INSTALLSTATS_TESTS_DLL_UNDER_WINE_CALL_PROBE_H
#define INSTALLSTATS_TESTS_DLL_UNDER_WINE_CALL_PROBE_H

#include <cstdint>

// Calls function(first, second) as a function returning a 32-bit integer,
// after filling the result register with 0xA5 bytes, and returns the whole
// register afterwards: EAX on 32-bit x86, RAX on x64. A function that sets
// only the low byte of its result leaves the pattern in the rest.
extern "C" std::uintptr_t __cdecl ResultRegisterAfterCall(const void* function,
                                                          std::uintptr_t first,
                                                          std::uintptr_t second);

#if defined(__i386__)
// Tells which calling convention a 32-bit function follows: it calls function
// with two 32-bit arguments and reports how many bytes of them the function
// itself removed from the stack. 0 for cdecl, where the caller removes them;
// a stdcall function taking n arguments removes 4 n.
extern "C" std::int32_t __cdecl StackBytesRemovedByCallee(const void* function, std::uint32_t first,
                                                          std::uint32_t second);
#endif

#endif  // INSTALLSTATS_TESTS_DLL_UNDER_WINE_CALL_PROBE_H
