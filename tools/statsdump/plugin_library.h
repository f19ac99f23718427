// A plug-in library loaded at run time, with its three exports resolved.
#ifndef STATSDUMP_PLUGIN_LIBRARY_H
#define STATSDUMP_PLUGIN_LIBRARY_H

#include <cstddef>
#include <string>

#include "installstats.h"
#include "native_string.h"

namespace statsdump {

// The exports' pointers have the header's types, calling convention included.
struct PluginLibrary {
  void* handle = nullptr;
  CreateStatsFunction create_stats = nullptr;
  GetNextStatsItemFunction get_next_stats_item = nullptr;
  FreeStatsFunction free_stats = nullptr;
};

// Loads the library at path (a file name alone means the file in the current
// directory) and resolves CreateStats, GetNextStatsItem and FreeStats. On
// failure unloads it again, returns false and sets problem to a short
// phrase: why it could not be loaded, or which exports it lacks.
bool OpenPluginLibrary(const NativeString& path, PluginLibrary& library, std::string& problem);

void ClosePluginLibrary(PluginLibrary& library);

// Names the exports missing from library, for example "lacks the exports
// CreateStats, FreeStats", or returns "" when it has all three.
std::string DescribeMissingExports(const PluginLibrary& library);

// When the first bytes of a library file that did not load show a library
// for another machine than this statsdump's, the statsdump that loads it,
// as "; it is a 64-bit (x64) Windows library: the x64 statsdump.exe loads
// it"; else "".
std::string OtherMachineHint(const unsigned char* bytes, std::size_t count);

// What each platform provides, in its own file: loading the file at path
// (null on failure, with problem set), an export's address (null when it is
// missing), and unloading.
void* LoadLibraryFile(const NativeString& path, std::string& problem);
void* FindLibrarySymbol(void* handle, const char* name);
void UnloadLibraryFile(void* handle);

}  // namespace statsdump

#endif  // STATSDUMP_PLUGIN_LIBRARY_H
