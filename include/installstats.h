/*
 * installstats: facts about the product's installation, as name/value items.
 *
 * A host loads the library at run time and calls, in this order:
 *   CreateStats      once, to build a set of items;
 *   GetNextStatsItem until it returns false, to take the items one at a time;
 *   FreeStats        once, to release the set and every string in it.
 *
 * A host that loads the library at run time can declare its pointers with
 * CreateStatsFunction, GetNextStatsItemFunction and FreeStatsFunction below.
 *
 * Every string is NUL-terminated UTF-16 in 16-bit units. The set and all its
 * strings belong to the library; the host only reads them. One set must not
 * be walked or freed from two threads at once; separate sets are independent.
 *
 * The product's data folder is read from HKEY_LOCAL_MACHINE\Software\QUELT
 * Software\Quelt as a 32-bit process sees it. On 64-bit Windows that is the
 * 32-bit registry view (Software\WOW6432Node\QUELT Software\Quelt) for the
 * 32-bit and the 64-bit build alike, so both give the same items on the same
 * machine; a value written only to the 64-bit view is not seen. A data folder
 * that is not a full path (ProgramData\Quelt, \Quelt) is resolved as Windows
 * resolves any such path, against the process's current folder, so the item
 * can differ between hosts started in different folders.
 *
 * The native build (libinstallstats.so) reads the same state from the files
 * of a Wine prefix ($WINEPREFIX, or ~/.wine) without running Wine. It reads
 * what those files hold: a wineserver running for the prefix may hold
 * registry changes it has not saved to system.reg yet. It resolves a
 * relative data folder against C:\ always, as it runs in no Windows process
 * that would have a current folder, and it reads no network paths.
 *
 * This header compiles as C99 and later and as C++11 and later. The version
 * of the library is in installstats_version.h, installed beside it.
 */
#ifndef INSTALLSTATS_H
#define INSTALLSTATS_H

#include <stdint.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* A 16-bit UTF-16 code unit: wchar_t on Windows, so that a host can pass the
 * strings straight to the wide-character API; char16_t (or, in C, the type
 * that C11 calls char16_t) elsewhere. */
#if defined(_WIN32)
#include <stddef.h>
typedef wchar_t StatsChar;
#elif defined(__cplusplus)
typedef char16_t StatsChar;
#else
typedef uint_least16_t StatsChar;
#endif

/* The functions use the C calling convention (on 32-bit Windows: cdecl, the
 * caller removes the arguments), whatever default the host compiles with. */
#if defined(_WIN32)
#define INSTALLSTATS_CALL __cdecl
#else
#define INSTALLSTATS_CALL
#endif

#if defined(INSTALLSTATS_BUILDING) && !defined(_WIN32)
#define INSTALLSTATS_API __attribute__((visibility("default")))
#else
#define INSTALLSTATS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A set of items; opaque to the host. */
typedef struct Stats Stats;

/* One item, filled in by GetNextStatsItem. Both pointers are set, or both are
 * null when the item's strings could not be allocated. An empty text is a
 * pointer to a lone NUL unit, never null. */
typedef struct StatsItem {
  const StatsChar* name;
  const StatsChar* value;
} StatsItem;

/* Builds a new set. Mode 0: an empty set. Mode 1: the items collected from
 * the machine (at most one, "TestID"); a set with no items when the product
 * is not installed. Any other mode, or lack of memory: null.
 * The set is released with FreeStats. */
INSTALLSTATS_API Stats* INSTALLSTATS_CALL CreateStats(int32_t mode);

/* The boolean results below are one byte wide, 1 for true and 0 for false.
 * The rest of the result register is zero as well (EAX on 32-bit x86, RAX on
 * x64), so a host that declares the result as a 32-bit integer (a Windows
 * BOOL, an FFI layer's int) also reads exactly 1 or 0. */

/* Copies the next item's two pointers into *item and returns true. Returns
 * false, leaving *item and the set unchanged, when stats or item is null or
 * the set has no more items. The pointers stay valid until FreeStats. */
INSTALLSTATS_API bool INSTALLSTATS_CALL GetNextStatsItem(Stats* stats, StatsItem* item);

/* Releases the set and all its strings; the handle is dead afterwards.
 * Returns true, or false for a null stats (nothing is done). */
INSTALLSTATS_API bool INSTALLSTATS_CALL FreeStats(Stats* stats);

/* The three functions' types, calling convention included, for a host that
 * finds them at run time (GetProcAddress, dlsym). */
typedef Stats*(INSTALLSTATS_CALL* CreateStatsFunction)(int32_t mode);
typedef bool(INSTALLSTATS_CALL* GetNextStatsItemFunction)(Stats* stats, StatsItem* item);
typedef bool(INSTALLSTATS_CALL* FreeStatsFunction)(Stats* stats);

#ifdef __cplusplus
}
#endif

#endif /* INSTALLSTATS_H */
