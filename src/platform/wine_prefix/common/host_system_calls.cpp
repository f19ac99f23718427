// The stand-in's system calls as the library makes them: the host's own.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/wine_prefix/common/system_calls.h"

namespace installstats::wine_prefix {

extern const SystemCalls kSystemCalls = {
    [](const char* path, int flags) { return ::open(path, flags); },
    [](int folder, const char* name, int flags) { return ::openat(folder, name, flags); },
    ::close,
    ::fstat,
    ::stat,
    ::fstatat,
    ::read,
    ::lseek,
    ::fdopendir,
    ::readdir,
    ::closedir,
    [](const char* name) -> const char* { return std::getenv(name); },
    ::clock_gettime,
    ::getrandom,
};

}  // namespace installstats::wine_prefix
