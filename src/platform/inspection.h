// Look-ups that only statsdump's explanation makes, to tell a person why the
// collector found what it found. The collector never calls them, and the
// library does not link them: each platform provides them in a target of its
// own (win32/win32_inspection.cpp; wine_prefix/inspection/).
//
// Texts are NUL-terminated UTF-16; host paths are UTF-8, cut to fit.
#ifndef INSTALLSTATS_PLATFORM_INSPECTION_H
#define INSTALLSTATS_PLATFORM_INSPECTION_H

#include <cstddef>

namespace installstats::platform::inspection {

// Room for the host paths below, terminator included.
inline constexpr std::size_t kHostPathRoom = 4096;

// Where HKEY_LOCAL_MACHINE comes from.
struct RegistrySource {
  // False on Windows, where it is the system's own registry; the other
  // fields are then unset.
  bool is_file = false;
  // The variable that named the prefix ("WINEPREFIX", or "HOME" for
  // $HOME/.wine); null when neither did.
  const char* named_by = nullptr;
  char prefix[kHostPathRoom] = {};
  bool prefix_exists = false;     // the prefix is a folder
  char file[kHostPathRoom] = {};  // the prefix's system.reg
  bool file_readable = false;
  bool win64 = false;  // the file is a 64-bit prefix's (#arch=win64)
};
void FindRegistrySource(RegistrySource* source);

enum class KeyInView {
  kPresent,
  kAbsent,
  kNoSuchView,  // the machine has a 32-bit registry only
  kUnknown,     // the look-up itself failed
};
// Whether sub_key exists below HKEY_LOCAL_MACHINE in the 64-bit view, which
// a 32-bit process does not see.
KeyInView FindMachineKeyIn64BitView(const char16_t* sub_key);

enum class PathKind { kAbsent, kFile, kFolder, kOther };
// What the Windows path names, resolved as the INI read resolves it. Where
// the platform maps it onto the host's files, host_path (kHostPathRoom bytes)
// receives the entry it found, else "".
PathKind LookUpPath(const char16_t* path, char* host_path);

enum class SectionPresence { kPresent, kAbsent, kUnreadable };
// Whether the INI file at path holds a section of that name, matched as the
// INI read matches it.
SectionPresence FindIniSection(const char16_t* path, const char16_t* section);

}  // namespace installstats::platform::inspection

#endif  // INSTALLSTATS_PLATFORM_INSPECTION_H
