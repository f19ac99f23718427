// The three exported functions: the C boundary only.
//
// installstats.h declares the two boolean results as one-byte bool. The
// calling conventions return a bool in the low byte of the result register
// and leave the rest of it unspecified, and the compiler does leave garbage
// there, which a host that reads a 32-bit int (a BOOL, many FFI layers) takes
// for true. So this file does not include that header: it defines the exports
// as returning a 32-bit 0 or 1, which fills the whole register (EAX, RAX) and
// whose low byte is the bool the header promises.
#include <cstdint>

#include "interface/set_operations.h"

#if defined(_WIN32)
#define INSTALLSTATS_EXPORT __cdecl
#else
#define INSTALLSTATS_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

INSTALLSTATS_EXPORT Stats* CreateStats(std::int32_t mode) {
  return installstats::BuildStats(mode);
}

INSTALLSTATS_EXPORT std::int32_t GetNextStatsItem(Stats* stats, StatsItem* item) {
  return installstats::HandOutNextItem(stats, item) ? 1 : 0;
}

INSTALLSTATS_EXPORT std::int32_t FreeStats(Stats* stats) {
  return installstats::ReleaseStats(stats) ? 1 : 0;
}

}  // extern "C"
