// Where the stand-in reads HKEY_LOCAL_MACHINE from, whether a wineserver is
// running for that prefix, and whether a key lies in the 64-bit view of a
// 64-bit prefix.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/inspection.h"
#include "platform/platform.h"
#include "platform/wine_prefix/common/host_path.h"
#include "platform/wine_prefix/common/prefix_location.h"
#include "platform/wine_prefix/common/regular_file.h"
#include "platform/wine_prefix/common/system_calls.h"
#include "platform/wine_prefix/registry/registry_view.h"

namespace installstats::platform::inspection {
namespace {

void CopyCut(const char* text, char* out) {
  std::size_t length = std::strlen(text);
  if (length >= kHostPathRoom) {
    length = kHostPathRoom - 1;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The name of the folder below $TMPDIR (or /tmp) that holds the prefix's
// server folder. Wine as Debian builds it makes a folder of its own with a
// random name the first time a server starts and writes that name to the
// prefix's file "wineserver"; without that file it is ".wine-<uid>".
void FindServerBase(const char* prefix, char* name, std::size_t room) {
  std::snprintf(name, room, ".wine-%lu", static_cast<unsigned long>(getuid()));
  char file[kHostPathRoom];
  if (std::snprintf(file, sizeof file, "%s/wineserver", prefix) >= static_cast<int>(sizeof file)) {
    return;
  }
  const int descriptor =
      wine_prefix::kSystemCalls.open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) {
    return;
  }
  char text[256];
  const ssize_t got = wine_prefix::kSystemCalls.read(descriptor, text, sizeof text - 1);
  wine_prefix::kSystemCalls.close(descriptor);
  std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == ' ')) {
    --length;
  }
  text[length] = '\0';
  // A name only: nothing that leads out of the folder.
  if (length == 0 || length >= room || std::strchr(text, '/') != nullptr ||
      std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) {
    return;
  }
  std::memcpy(name, text, length + 1);
}

// Whether a process holds the server's lock: a running wineserver keeps a
// write lock on its folder's file "lock"; one that has exited leaves the
// file unlocked (and its socket gone). Looking takes no lock.
bool ServerHoldsLock(const char* folder) {
  char file[kHostPathRoom];
  if (std::snprintf(file, sizeof file, "%s/lock", folder) >= static_cast<int>(sizeof file)) {
    return false;
  }
  const int descriptor =
      wine_prefix::kSystemCalls.open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) {
    return false;
  }
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool held = fcntl(descriptor, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  wine_prefix::kSystemCalls.close(descriptor);
  return held;
}

void FindServer(const char* prefix, RegistrySource* source) {
  struct stat status;
  if (wine_prefix::kSystemCalls.stat(prefix, &status) != 0) {
    return;
  }
  const char* temporary = wine_prefix::kSystemCalls.getenv("TMPDIR");
  if (temporary == nullptr || temporary[0] == '\0') {
    temporary = "/tmp";
  }
  char base[256];
  FindServerBase(prefix, base, sizeof base);
  char folder[kHostPathRoom];
  if (std::snprintf(folder, sizeof folder, "%s/%s/server-%llx-%llx", temporary, base,
                    static_cast<unsigned long long>(status.st_dev),
                    static_cast<unsigned long long>(status.st_ino)) >=
      static_cast<int>(sizeof folder)) {
    return;
  }
  CopyCut(folder, source->server_folder);
  source->server_running = ServerHoldsLock(folder);
}

// The host's words for why the file at path, which is there, cannot be read
// through to its end, into words (kErrorWordsRoom bytes); "" when it can be,
// or when there is no file.
void FindReadError(const char* path, char* words) {
  words[0] = '\0';
  wine_prefix::RegularFile file;
  bool read = file.Open(path) == wine_prefix::RegularFile::Opened::kOpened;
  for (std::size_t count = 1; read && count != 0;) {
    char bytes[16 * 1024];
    read = file.Read(bytes, sizeof bytes, &count);
  }
  if (file.Error() != 0) {
    std::snprintf(words, kErrorWordsRoom, "%s", std::strerror(file.Error()));
  }
}

}  // namespace

void FindRegistrySource(RegistrySource* source) {
  *source = RegistrySource{};
  source->is_file = true;
  wine_prefix::HostPath prefix;
  if (wine_prefix::LocatePrefix(&prefix, &source->named_by) !=
      wine_prefix::PrefixLocation::kFound) {
    source->named_by = nullptr;
    return;
  }
  CopyCut(prefix.CStr(), source->prefix);
  struct stat status;
  source->prefix_exists =
      wine_prefix::kSystemCalls.stat(prefix.CStr(), &status) == 0 && S_ISDIR(status.st_mode);
  if (source->prefix_exists) {
    FindServer(prefix.CStr(), source);
  }
  if (!prefix.Append("/system.reg")) {
    return;
  }
  CopyCut(prefix.CStr(), source->file);
  FindReadError(prefix.CStr(), source->file_error);
  source->file_readable =
      source->file_error[0] == '\0' && FindRegistryKind(&source->win64) == kSuccess;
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
