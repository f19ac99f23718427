// Loading with dlopen/dlsym.
#include <dlfcn.h>

#include "plugin_library.h"

namespace statsdump {

void* LoadLibraryFile(const NativeString& path, std::string& problem) {
  // Without a slash dlopen would search the library path instead.
  const NativeString file = path.find('/') == NativeString::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    problem = std::string("cannot be loaded: ") + (reason != nullptr ? reason : "unknown error");
  }
  return handle;
}

void* FindLibrarySymbol(void* handle, const char* name) {
  return dlsym(handle, name);
}

void UnloadLibraryFile(void* handle) {
  dlclose(handle);
}

}  // namespace statsdump
