// The host's file, clock, randomness and environment calls, as the
// stand-in's operations make them: through this one table and never
// directly, so that a test can link a table of its own that fails each call
// in turn, as the test allocator fails each allocation. Each entry behaves
// as the POSIX function of its name; open and openat take no mode, as the
// stand-in never creates a file.
//
// The library's table is host_system_calls.cpp, a member of the archive of
// its own: a program whose objects define kSystemCalls (the tests' failing
// table) is linked with that table instead.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_SYSTEM_CALLS_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_SYSTEM_CALLS_H

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>

namespace installstats::wine_prefix {

struct SystemCalls {
  int (*open)(const char* path, int flags);
  int (*openat)(int folder, const char* name, int flags);
  int (*close)(int descriptor);
  int (*fstat)(int descriptor, struct stat* status);
  int (*stat)(const char* path, struct stat* status);
  int (*fstatat)(int folder, const char* name, struct stat* status, int flags);
  ssize_t (*read)(int descriptor, void* bytes, std::size_t room);
  off_t (*lseek)(int descriptor, off_t offset, int whence);
  DIR* (*fdopendir)(int descriptor);
  struct dirent* (*readdir)(DIR* listing);
  int (*closedir)(DIR* listing);
  // The variable's value, or null when it is unset.
  const char* (*getenv)(const char* name);
  int (*clock_gettime)(clockid_t clock, struct timespec* now);
  ssize_t (*getrandom)(void* bytes, std::size_t count, unsigned flags);
};

extern const SystemCalls kSystemCalls;

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_COMMON_SYSTEM_CALLS_H
