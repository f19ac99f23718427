// nsInstallStats::GetItem, the NSIS plug-in's one function: pops an item's
// name off the NSIS stack and pushes that item's value. When the set has no
// such item, or the set cannot be made, it pushes an empty string and sets
// the installer's error flag, so that a script tells "no item" apart with
// IfErrors.
//
// The same source builds the three flavours NSIS knows: with UNICODE the
// stack holds UTF-16 (x86-unicode, amd64-unicode), without it the ANSI code
// page (x86-ansi), into which the value is converted.
#include <windows.h>

#include <cwchar>

#include <nsis/pluginapi.h>

#include "memory/growable_buffer.h"
#include "owned_stats.h"
#include "stack_text.h"

namespace {

using installstats::GrowableBuffer;

// Room for a text of NSIS's string size, units units with the NUL, through
// the library's allocator like every other allocation; false for lack of
// memory (or a string size of 0, which holds no text).
template <typename Unit>
bool MakeRoom(GrowableBuffer<Unit>* text, unsigned int units) {
  return units != 0 && text->Resize(units);
}

// The item's name as UTF-16, from the stack's text of at most units units.
bool WideName(const TCHAR* name, wchar_t* wide, unsigned int units) {
#ifdef UNICODE
  lstrcpynW(wide, name, static_cast<int>(units));
  return true;
#else
  return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(units)) != 0;
#endif
}

// Pushes value, cut after whole characters to what a stack entry of units
// units holds; in an ANSI installer in the ANSI code page, where a character
// that the code page lacks becomes '?'.
bool PushValue(const wchar_t* value, unsigned int units) {
#ifdef UNICODE
  GrowableBuffer<wchar_t> entry;
  if (!nsis_plugin::ToWideEntry(value, units, &entry)) {
    return false;
  }
#else
  GrowableBuffer<char> entry;
  if (!nsis_plugin::ToCodePageEntry(value, units, GetACP(), &entry)) {
    return false;
  }
#endif
  pushstring(entry.Data());
  return true;
}

// The value of the item named name, pushed; false when there is none.
bool PushItemValue(const wchar_t* name, unsigned int units) {
  installstats_plugin::OwnedStats stats(1);
  StatsItem item;
  while (stats.Next(&item)) {
    if (item.name != nullptr && std::wcscmp(item.name, name) == 0) {
      return PushValue(item.value, units);
    }
  }
  return false;
}

}  // namespace

extern "C" __declspec(dllexport) void __cdecl GetItem(HWND, int string_size, TCHAR* variables,
                                                      stack_t** stacktop, extra_parameters* extra) {
  EXDLL_INIT();
  unsigned int units = g_stringsize;
  bool found = false;
  GrowableBuffer<TCHAR> name;
  if (!MakeRoom(&name, units)) {
    // The name still leaves the stack, so that the script's Pop takes the
    // empty string pushed below and the stack stays as the script expects.
    TCHAR discarded[1];
    popstringn(discarded, 1);
  } else if (popstringn(name.Data(), static_cast<int>(units)) == 0) {
    GrowableBuffer<wchar_t> wide_name;
    found = MakeRoom(&wide_name, units) && WideName(name.Data(), wide_name.Data(), units) &&
            PushItemValue(wide_name.Data(), units);
  }
  if (!found) {
    pushstring(TEXT(""));
    if (extra != nullptr) {
      extra->exec_flags->exec_error = 1;
    }
  }
}
