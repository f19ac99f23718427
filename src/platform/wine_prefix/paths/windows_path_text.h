// The text half of resolving a Windows path: Wine's rewriting of a path into
// its full form, with the current directory C:\, before any file is looked
// at, its DOS device names and its length limit. Nothing here touches the
// host, so statsdump's explanation names what these rules make of a path on
// Windows too.
#ifndef INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_TEXT_H
#define INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_TEXT_H

#include <cstddef>

namespace installstats::wine_prefix {

// One name of a path: the units between two separators, or between one and
// the path's start or end.
struct PathName {
  const char16_t* units;
  std::size_t length;
  bool last;  // no separator follows it
};

// The names of a path in order, empty ones between two separators included:
// "a\b" has "a" and "b", "\a\" has "", "a" and "".
class PathNames {
 public:
  // Separated by '\', or by '\' and '/' when slashes_separate.
  PathNames(const char16_t* path, std::size_t count, bool slashes_separate)
      : at_(path), end_(path + count), slashes_separate_(slashes_separate) {}
  // Sets *name to the next name; false once the last one was given.
  bool Next(PathName* name);

 private:
  const char16_t* at_;
  const char16_t* end_;
  bool slashes_separate_;
  bool done_ = false;
};

// "." or "..".
bool IsDotName(const PathName& name);

// Whether a name is a DOS device's, as Wine tells it in the last name of a
// path: its part before the first '.' or ':', without trailing spaces, is
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM1 to COM9 or LPT1 to LPT9, in
// any letter case.
bool IsDosDeviceName(const char16_t* name, std::size_t count);

// A full form of this many units or more names no file (MAX_PATH), whatever
// its prefix; only a bare file name, put in C:\windows, is read when longer.
inline constexpr std::size_t kFullPathLimit = 260;

// '?' or '.' when path begins with "\\?\" or "\\.\", a local device
// path (either separator in each place); else 0.
char16_t LocalDevicePrefix(const char16_t* path, std::size_t count);

enum class FullPathKind {
  kPath,      // a full path was written
  kHostPath,  // a host path ("/..."): written as "C:\names", for the caller
              // to move to the drive whose root holds it, as
              // ResolveWindowsPath does (windows_path.h)
  kDevice,    // the last name is a DOS device (NUL, CON, COM1, ...): no file
  kNone,      // no local path: empty, or a network share
};

// The room FullPathName needs for an input of count units.
inline constexpr std::size_t FullPathRoom(std::size_t count) {
  return count + 4;
}

// Writes the full form of the count units of path into out (room for
// FullPathRoom(count) units) and its length into *length, as Wine forms it:
// '/' becomes '\' and runs of separators one; "." and ".." go, never above
// the root ("X:\", or the "\\?\" or "\\.\" of such a path); a name before a
// separator loses one trailing dot, the last name all trailing dots and
// spaces; a drive with no separator after it, or no drive, starts from the
// current directory C:\ or from that drive's root.
FullPathKind FullPathName(const char16_t* path, std::size_t count, char16_t* out,
                          std::size_t* length);

// What a full path names, ready to be looked up: the names after the drive's
// root, separated by '\', never empty and never ending in a separator.
struct PathTarget {
  enum class Root { kDrive, kHost } root;
  char drive;  // lower-case 'a'..'z' for kDrive
  const char16_t* names;
  std::size_t count;
};

// Splits a full path into what it names: "X:\names", "\\?\X:\names",
// "\\.\X:\names" (a drive) or "\\?\unix\names" (the host's own root, Wine's
// way to reach any host file). False when it names no file: no names, a
// folder, no such root, or a name that cannot be a file's (".", "..", a
// control character or one of * ? < > | ").
bool SplitFullPath(const char16_t* full, std::size_t length, PathTarget* target);

}  // namespace installstats::wine_prefix

#endif  // INSTALLSTATS_PLATFORM_WINE_PREFIX_PATHS_WINDOWS_PATH_TEXT_H
