// Tells which calling convention a 32-bit function follows: it calls function
// with two 32-bit arguments and reports how many bytes of them the function
// itself removed from the stack. 0 for cdecl, where the caller removes them;
// a stdcall function taking n arguments removes 4 n.
#ifndef INSTALLSTATS_TESTS_WINE_STACK_PROBE_H
#define INSTALLSTATS_TESTS_WINE_STACK_PROBE_H

#include <cstdint>

extern "C" std::int32_t __cdecl StackBytesRemovedByCallee(const void* function, std::uint32_t first,
                                                          std::uint32_t second);

#endif  // INSTALLSTATS_TESTS_WINE_STACK_PROBE_H
