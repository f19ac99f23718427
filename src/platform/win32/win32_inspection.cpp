// The explanation's own look-ups on Windows: the 64-bit registry view, file
// attributes and the INI file's section names.
#include <windows.h>

#include <cstdint>

#include "memory/allocation.h"
#include "platform/inspection.h"

namespace installstats::platform::inspection {
namespace {

const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

wchar_t* Writable(char16_t* text) {
  return reinterpret_cast<wchar_t*>(text);
}

// Section names of an INI file that a person writes fit well within this.
constexpr DWORD kMostNameUnits = 1u << 20;

}  // namespace

void FindRegistrySource(RegistrySource* source) {
  *source = RegistrySource{};
}

KeyInView FindMachineKeyIn64BitView(const char16_t* sub_key) {
#if !defined(_WIN64)
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64)) {
    return KeyInView::kUnknown;
  }
  if (!wow64) {
    return KeyInView::kNoSuchView;
  }
#endif
  HKEY key = nullptr;
  LONG status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(sub_key), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key);
  if (status == ERROR_SUCCESS) {
    RegCloseKey(key);
    return KeyInView::kPresent;
  }
  return status == ERROR_FILE_NOT_FOUND ? KeyInView::kAbsent : KeyInView::kUnknown;
}

PathKind LookUpPath(const char16_t* path, char* host_path) {
  host_path[0] = '\0';
  DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return PathKind::kAbsent;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

void FindPathRules(PathRules* rules) {
  *rules = PathRules{};
  const DWORD length = GetCurrentDirectoryW(kCurrentFolderRoom, Writable(rules->current_folder));
  if (length == 0 || length >= kCurrentFolderRoom) {
    rules->current_folder[0] = u'\0';
  }
}

SectionPresence FindIniSection(const char16_t* path, const char16_t* section, char* error_words) {
  error_words[0] = '\0';
  DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return SectionPresence::kUnreadable;
  }
  // The names come as a list of NUL-terminated texts; a list that does not
  // fit is cut to two units less than the room, so the room grows until the
  // result is shorter than that.
  for (DWORD units = 4096; units <= kMostNameUnits; units *= 2) {
    auto* names = static_cast<wchar_t*>(AllocateMemory(units * sizeof(wchar_t)));
    if (names == nullptr) {
      return SectionPresence::kUnreadable;
    }
    DWORD got = GetPrivateProfileSectionNamesW(names, units, Wide(path));
    if (got + 2 < units) {
      SectionPresence presence = SectionPresence::kAbsent;
      for (const wchar_t* name = names; *name != L'\0'; name += lstrlenW(name) + 1) {
        if (lstrcmpiW(name, Wide(section)) == 0) {
          presence = SectionPresence::kPresent;
          break;
        }
      }
      ReleaseMemory(names);
      return presence;
    }
    ReleaseMemory(names);
  }
  return SectionPresence::kUnreadable;
}

}  // namespace installstats::platform::inspection
