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
// Room for the platform's words for an error, terminator included.
inline constexpr std::size_t kErrorWordsRoom = 256;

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
  // The host's words for why system.reg, which is there, cannot be read
  // ("Input/output error"); "" when it can be, or when there is none.
  char file_error[kErrorWordsRoom] = {};
  bool win64 = false;  // the file is a 64-bit prefix's (#arch=win64)
  // A wineserver running for the prefix holds the registry in memory and
  // writes it to system.reg only now and then and when it exits, so the file
  // may not hold its latest changes yet. The server keeps its socket in a
  // folder of its own, named by the prefix's device and inode
  // (server-<dev>-<inode>, in hexadecimal), and holds a lock on the file
  // "lock" there while it runs.
  char server_folder[kHostPathRoom] = {};  // "" when the prefix is not found
  bool server_running = false;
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

// Room for the folder below, terminator included.
inline constexpr std::size_t kCurrentFolderRoom = 1024;

// How the platform resolves the INI file's path when it is not a full one,
// and which forms it reads at all.
struct PathRules {
  // False natively: the stand-in maps no network path onto host files.
  bool reads_network_paths = true;
  // What a relative path is resolved against: on Windows (and under Wine)
  // the process's current folder; natively always C:\ (the library runs in
  // no Windows process that would have a current folder). NUL-terminated,
  // cut to fit.
  bool from_process_folder = true;
  char16_t current_folder[kCurrentFolderRoom] = {};
};
void FindPathRules(PathRules* rules);

enum class SectionPresence { kPresent, kAbsent, kUnreadable };
// Whether the INI file at path holds a section of that name, matched as the
// INI read matches it. For kUnreadable, error_words (kErrorWordsRoom bytes)
// receives the platform's words for why the file could not be read, or ""
// when it has none to give (lack of memory, no such file); else "".
SectionPresence FindIniSection(const char16_t* path, const char16_t* section, char* error_words);

}  // namespace installstats::platform::inspection

#endif  // INSTALLSTATS_PLATFORM_INSPECTION_H
