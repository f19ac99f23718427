// The path resolver over any UTF-16 text: the full-form rules, the split into
// a drive and names, and whole resolutions against a small prefix-shaped tree
// that the target makes in its working folder on its first run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wine_prefix/paths/windows_path.h"
#include "platform/wine_prefix/paths/windows_path_text.h"

namespace {

using installstats::wine_prefix::FullPathKind;
using installstats::wine_prefix::FullPathName;
using installstats::wine_prefix::FullPathRoom;
using installstats::wine_prefix::HostPath;
using installstats::wine_prefix::PathTarget;
using installstats::wine_prefix::ResolveWindowsPath;
using installstats::wine_prefix::SplitFullPath;

// The tree: c: and d: with a few folders, files, case variants and links
// (one a loop), a dangling y:. No drive leads to the host's root, so that a
// run never lists large host folders.
std::string MakeTree() {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) {
    std::abort();
  }
  std::string root = std::string(here) + "/windows_path_fuzz_tree";
  std::string prefix = root + "/prefix";
  for (const char* folder :
       {"", "/prefix", "/prefix/dosdevices", "/prefix/drive_c", "/prefix/drive_c/windows",
        "/prefix/drive_c/Dir", "/prefix/drive_c/Dir/Sub", "/prefix/drive_c/DIR", "/d"}) {
    mkdir((root + folder).c_str(), 0755);
  }
  for (const char* file :
       {"/prefix/drive_c/a.ini", "/prefix/drive_c/windows/a.ini", "/prefix/drive_c/Dir/b.ini",
        "/prefix/drive_c/Dir/Sub/f.ini", "/prefix/drive_c/\xc3\x89.ini", "/prefix/drive_c/\xff.ini",
        "/prefix/drive_c/dir", "/d/a.ini"}) {
    std::ofstream(root + file) << "[s]\nk=1\n";
  }
  struct Link {
    const char* target;
    const char* path;
  };
  for (const Link& link :
       {Link{"../drive_c", "/prefix/dosdevices/c:"}, Link{"../../d", "/prefix/dosdevices/d:"},
        Link{"/nonexistent-fuzz-drive", "/prefix/dosdevices/y:"},
        Link{"..", "/prefix/drive_c/Dir/up"}, Link{"loop", "/prefix/drive_c/loop"}}) {
    symlink(link.target, (root + link.path).c_str());
  }
  return prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string prefix = MakeTree();
  std::u16string path;
  for (std::size_t index = 0; index + 1 < size; index += 2) {
    auto unit = static_cast<char16_t>(data[index] | (data[index + 1] << 8));
    if (unit == u'\0') {
      break;
    }
    path.push_back(unit);
  }

  std::vector<char16_t> full(FullPathRoom(path.size()));
  std::size_t length = 0;
  if (FullPathName(path.data(), path.size(), full.data(), &length) == FullPathKind::kPath) {
    if (length > full.size()) {
      std::abort();
    }
    for (std::size_t index = 0; index < length; ++index) {
      if (full[index] == u'/') {
        std::abort();
      }
    }
    PathTarget target;
    if (SplitFullPath(full.data(), length, &target) &&
        (target.count == 0 || target.names + target.count > full.data() + length)) {
      std::abort();
    }
  }

  HostPath file;
  if (ResolveWindowsPath(prefix.c_str(), path.c_str(), &file)) {
    struct stat status;
    if (stat(file.CStr(), &status) != 0) {
      std::abort();  // only an existing file is ever named
    }
  }
  return 0;
}
