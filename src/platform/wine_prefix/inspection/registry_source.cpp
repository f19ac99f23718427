// Where the stand-in reads HKEY_LOCAL_MACHINE from, and whether a key lies in
// the 64-bit view of a 64-bit prefix.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/inspection.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/common/regular_file.h"
#include "platform/wine_prefix/registry/registry_view.h"

namespace installstats::platform::inspection {
namespace {

// Longer lines cannot be the header line looked for below.
constexpr std::size_t kLineRoom = 1024;

void CopyCut(const char* text, char* out) {
  std::size_t length = std::strlen(text);
  if (length >= kHostPathRoom) {
    length = kHostPathRoom - 1;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// Calls on_line for each line of the file that fits kLineRoom bytes, without
// its end; stops when on_line returns true. False when the file cannot be
// read.
template <typename OnLine>
bool ForEachLine(const char* path, OnLine on_line) {
  int fd = wine_prefix::OpenRegularFile(path, nullptr);
  if (fd < 0) {
    return false;
  }
  char line[kLineRoom];
  std::size_t length = 0;
  bool too_long = false;
  char bytes[4096];
  for (;;) {
    ssize_t got = read(fd, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes[i] == '\n') {
        if (!too_long && on_line(line, length)) {
          close(fd);
          return true;
        }
        length = 0;
        too_long = false;
      } else if (length < kLineRoom) {
        line[length++] = bytes[i];
      } else {
        too_long = true;
      }
    }
  }
  if (!too_long && length != 0) {
    on_line(line, length);
  }
  close(fd);
  return true;
}

}  // namespace

void FindRegistrySource(RegistrySource* source) {
  *source = RegistrySource{};
  source->is_file = true;
  const char* named = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  if (named != nullptr && named[0] != '\0') {
    source->named_by = "WINEPREFIX";
  } else if (home != nullptr && home[0] != '\0') {
    source->named_by = "HOME";
  } else {
    return;
  }
  wine_prefix::HostPath prefix;
  if (!wine_prefix::FindPrefix(&prefix)) {
    source->named_by = nullptr;
    return;
  }
  CopyCut(prefix.CStr(), source->prefix);
  struct stat status;
  source->prefix_exists = stat(prefix.CStr(), &status) == 0 && S_ISDIR(status.st_mode);
  if (!prefix.Append("/system.reg")) {
    return;
  }
  CopyCut(prefix.CStr(), source->file);
  source->file_readable =
      ForEachLine(prefix.CStr(), [source](const char* line, std::size_t length) {
        if (length >= 11 && std::memcmp(line, "#arch=win64", 11) == 0) {
          source->win64 = true;
          return true;
        }
        // The header comes first; the first key's section ends it.
        return length != 0 && line[0] == '[';
      });
}

KeyInView FindMachineKeyIn64BitView(const char16_t* sub_key) {
  RegistrySource source;
  FindRegistrySource(&source);
  if (!source.file_readable) {
    return KeyInView::kUnknown;
  }
  if (!source.win64) {
    return KeyInView::kNoSuchView;
  }
  RegistryKey key = nullptr;
  Status status = OpenMachineKeyInView(sub_key, RegistryView::k64, &key);
  if (status == kSuccess) {
    CloseMachineKey(key);
    return KeyInView::kPresent;
  }
  return status == kFileNotFound ? KeyInView::kAbsent : KeyInView::kUnknown;
}

}  // namespace installstats::platform::inspection
