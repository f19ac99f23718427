#include "path_form.h"

#include "platform/wine_prefix/paths/windows_path_text.h"

namespace statsdump {
namespace {

namespace inspection = installstats::platform::inspection;
namespace path_text = installstats::wine_prefix;

bool IsSeparator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

bool IsLetter(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

char16_t AsciiUpper(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// "X:" and a separator.
bool StartsWithDriveRoot(const std::u16string& path, std::size_t at = 0) {
  return path.size() >= at + 3 && IsLetter(path[at]) && path[at + 1] == u':' &&
         IsSeparator(path[at + 2]);
}

bool StartsWith(const std::u16string& path, const char16_t* start) {
  return path.compare(0, std::char_traits<char16_t>::length(start), start) == 0;
}

// The end of the component that begins at from: the next separator, or the end.
std::size_t ComponentEnd(const std::u16string& path, std::size_t from) {
  while (from < path.size() && !IsSeparator(path[from])) {
    ++from;
  }
  return from;
}

// "\\?\" leaves the rest of the path as it is; "\\?\UNC\server\share" is a share.
constexpr char16_t kVerbatim[] = u"\\\\?\\";
constexpr char16_t kVerbatimShare[] = u"\\\\?\\UNC\\";
constexpr char16_t kDevices[] = u"\\\\.\\";

// The full form the INI read takes of the path, by the library's rules.
std::u16string FullForm(const std::u16string& path) {
  std::u16string full(path_text::FullPathRoom(path.size()), u'\0');
  std::size_t length = 0;
  if (path_text::FullPathName(path.data(), path.size(), full.data(), &length) !=
      path_text::FullPathKind::kPath) {
    return path;
  }
  full.resize(length);
  return full;
}

std::u16string Joined(const std::u16string& folder, const std::u16string& rest) {
  if (folder.empty() || IsSeparator(folder.back())) {
    return folder + rest;
  }
  return folder + u'\\' + rest;
}

bool IsFolder(const std::u16string& path) {
  char host_path[inspection::kHostPathRoom];
  return inspection::LookUpPath(path.c_str(), host_path) == inspection::PathKind::kFolder;
}

}  // namespace

PathFacts DescribePath(const std::u16string& path, const inspection::PathRules& rules) {
  PathFacts facts;
  facts.full_path = path;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    if (StartsWith(path, kVerbatimShare)) {
      facts.form = PathForm::kNetwork;
    } else if (StartsWith(path, kVerbatim)) {
      facts.form = StartsWithDriveRoot(path, 4) ? PathForm::kFull : PathForm::kDevice;
    } else {
      facts.form = StartsWith(path, kDevices) ? PathForm::kDevice : PathForm::kNetwork;
    }
    return facts;
  }
  if (StartsWithDriveRoot(path)) {
    return facts;
  }
  facts.form = PathForm::kRelative;
  facts.from_process_folder = rules.from_process_folder;
  const std::u16string base = rules.current_folder;
  const bool base_has_drive = base.size() >= 2 && IsLetter(base[0]) && base[1] == u':';
  if (!path.empty() && IsSeparator(path[0])) {
    // From the root of the current folder's drive.
    facts.resolved_against = base_has_drive ? base.substr(0, 2) + u'\\' : base;
    facts.full_path = base_has_drive ? base.substr(0, 2) + path : path;
  } else if (path.size() >= 2 && IsLetter(path[0]) && path[1] == u':') {
    // "C:Quelt": from the current folder when it is on that drive, else
    // from the drive's root.
    const bool same_drive = base_has_drive && AsciiUpper(base[0]) == AsciiUpper(path[0]);
    facts.resolved_against = same_drive ? base : path.substr(0, 2) + u'\\';
    facts.full_path = Joined(facts.resolved_against, path.substr(2));
  } else {
    facts.resolved_against = base;
    facts.full_path = Joined(base, path);
  }
  return facts;
}

MissingPart FindMissingPart(const PathFacts& facts, const inspection::PathRules& rules) {
  const std::u16string& path = facts.full_path;
  MissingPart missing;
  const std::u16string full = FullForm(path);
  if (full.size() >= kFullPathLimit) {
    missing.kind = MissingKind::kTooLong;
    missing.part = full;
    return missing;
  }
  // root_end: the separator after the drive or share, where the folders begin.
  std::size_t root_end = 0;
  const std::size_t start = StartsWith(path, kVerbatimShare) ? 8
                            : StartsWith(path, kVerbatim)    ? 4
                                                             : 0;
  if (facts.form == PathForm::kDevice) {
    missing.kind = MissingKind::kDeviceName;
    missing.part = path.substr(0, ComponentEnd(path, 4));
    return missing;
  }
  if (facts.form == PathForm::kNetwork) {
    const std::size_t server_start = start == 0 ? 2 : start;
    root_end = ComponentEnd(path, ComponentEnd(path, server_start) + 1);
    missing.part = path.substr(0, root_end);
    if (!rules.reads_network_paths) {
      missing.kind = MissingKind::kNetworkNotRead;
      return missing;
    }
    if (!IsFolder(missing.part + u'\\')) {
      missing.kind = MissingKind::kShareUnreachable;
      return missing;
    }
  } else if (StartsWithDriveRoot(path, start)) {
    root_end = start + 2;
    missing.part = path.substr(start, 2);
    if (!IsFolder(path.substr(0, root_end + 1))) {
      missing.kind = MissingKind::kNoDrive;
      return missing;
    }
  }
  // A folder with a device's name cannot be made, so nothing below it exists.
  const std::size_t file_start = path.find_last_of(u"\\/") + 1;  // 0 when there is no separator
  for (std::size_t from = root_end; from < file_start; from = ComponentEnd(path, from) + 1) {
    const std::u16string component = path.substr(from, ComponentEnd(path, from) - from);
    if (path_text::IsDosDeviceName(component.data(), component.size())) {
      missing.kind = MissingKind::kDeviceName;
      missing.part = component;
      return missing;
    }
  }
  // The first folder on the path that is not one; an empty name (a doubled
  // separator) is skipped.
  std::size_t known = root_end + 1;  // the end of the last folder found, separator included
  for (std::size_t end = ComponentEnd(path, root_end + 1); end < file_start;
       end = ComponentEnd(path, end + 1)) {
    if (IsSeparator(path[end - 1])) {
      continue;
    }
    const std::u16string folder = path.substr(0, end);
    char host_path[inspection::kHostPathRoom];
    const inspection::PathKind kind = inspection::LookUpPath(folder.c_str(), host_path);
    if (kind == inspection::PathKind::kFolder) {
      known = end;
      continue;
    }
    missing.kind = kind == inspection::PathKind::kAbsent ? MissingKind::kFolderMissing
                                                         : MissingKind::kNotAFolder;
    missing.part = folder;
    missing.parent = path.substr(0, known);
    return missing;
  }
  missing.kind = MissingKind::kFileMissing;
  missing.part = path.substr(file_start);
  missing.parent = path.substr(0, file_start > root_end + 1 ? file_start - 1 : file_start);
  return missing;
}

}  // namespace statsdump
