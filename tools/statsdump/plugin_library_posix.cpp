// Loading with dlopen/dlsym.
#include <dlfcn.h>

#include <cstdio>

#include "plugin_library.h"

namespace statsdump {
namespace {

// Room for the headers that name a library's machine.
constexpr std::size_t kHeaderBytes = 4096;

std::string HintForFile(const NativeString& file) {
  unsigned char bytes[kHeaderBytes];
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (stream == nullptr) {
    return "";
  }
  const std::size_t count = std::fread(bytes, 1, sizeof bytes, stream);
  std::fclose(stream);
  return OtherMachineHint(bytes, count);
}

}  // namespace

void* LoadLibraryFile(const NativeString& path, std::string& problem) {
  // Without a slash dlopen would search the library path instead.
  const NativeString file = path.find('/') == NativeString::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    std::string reason = error != nullptr ? error : "unknown error";
    // The message names the file first; the caller names it already.
    const std::string named = file + ": ";
    if (reason.compare(0, named.size(), named) == 0) {
      reason.erase(0, named.size());
    }
    problem = "cannot be loaded: " + reason + HintForFile(file);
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
