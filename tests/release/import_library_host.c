/* A host that links installstats at build time, through an import library,
 * and writes each item as name=value (ASCII; '?' for other characters) to
 * standard output. Its exit status is 0 for a set, 1 when CreateStats
 * returns null.
 *
 * It needs nothing but kernel32, so that it links both with mingw's gcc
 * (against libinstallstats.dll.a, with the toolchain's start-up code) and
 * with a linker that reads the library as MSVC's link.exe does (against
 * installstats.lib, with HOST_ENTRY as the entry point and no C runtime). */
#include <windows.h>

#include "installstats.h"

static void WriteOut(const char* text, DWORD length) {
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, NULL);
}

static void WriteText(const StatsChar* text) {
  char unit;
  for (; *text != 0; ++text) {
    unit = *text < 0x80 ? (char)*text : '?';
    WriteOut(&unit, 1);
  }
}

static int Run(void) {
  StatsItem item;
  Stats* stats = CreateStats(1);
  if (stats == NULL) return 1;
  while (GetNextStatsItem(stats, &item)) {
    if (item.name == NULL) continue;
    WriteText(item.name);
    WriteOut("=", 1);
    WriteText(item.value);
    WriteOut("\n", 1);
  }
  FreeStats(stats);
  return 0;
}

#ifdef HOST_ENTRY
void __cdecl HOST_ENTRY(void) { ExitProcess((UINT)Run()); }
#else
int main(void) { return Run(); }
#endif
