// The form of the INI file's path as the collector made it from the data
// folder, and, when the file is not found, what on that path is missing, in
// the terms of the path's own form: a drive that does not exist, a network
// share, a folder, a device name, a path too long.
#ifndef STATSDUMP_PATH_FORM_H
#define STATSDUMP_PATH_FORM_H

#include <cstddef>
#include <string>

#include "platform/inspection.h"
#include "platform/wine_prefix/paths/windows_path_text.h"

namespace statsdump {

enum class PathForm {
  kFull,      // from a drive's root: C:\ProgramData\Quelt
  kRelative,  // from the current folder or drive: ProgramData\Quelt, \Quelt, C:Quelt
  kNetwork,   // a share: \\server\share\Quelt
  kDevice,    // the device namespace: \\.\NUL
};

struct PathFacts {
  PathForm form = PathForm::kFull;
  // kRelative: what the path was resolved against (PathRules), and whether
  // that is the process's current folder.
  std::u16string resolved_against;
  bool from_process_folder = false;
  // The path as the platform reads it: a relative one put onto what it is
  // resolved against, every other one as it is.
  std::u16string full_path;
};
PathFacts DescribePath(const std::u16string& path,
                       const installstats::platform::inspection::PathRules& rules);

enum class MissingKind {
  kTooLong,           // the full path is too long to name a file (part: its full form)
  kDeviceName,        // part is a device's name, which no folder has
  kNoDrive,           // part is a drive letter that names no drive
  kNetworkNotRead,    // the platform reads no network paths; part is the share
  kShareUnreachable,  // part is the share, which cannot be reached
  kFolderMissing,     // part is the first folder that does not exist, in parent
  kNotAFolder,        // part is on the path as a folder but is something else
  kFileMissing,       // every folder exists; parent lacks the file part
};

struct MissingPart {
  MissingKind kind = MissingKind::kFileMissing;
  std::u16string part;
  std::u16string parent;  // kFolderMissing, kFileMissing: the folder that exists
};

// A full form of this many units or more names no file, by the library's
// rule.
using installstats::wine_prefix::kFullPathLimit;

// What is missing on facts.full_path, found with LookUpPath.
MissingPart FindMissingPart(const PathFacts& facts,
                            const installstats::platform::inspection::PathRules& rules);

}  // namespace statsdump

#endif  // STATSDUMP_PATH_FORM_H
