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

#include <cstdlib>
#include <cwchar>

#include <nsis/pluginapi.h>

#include "installstats.h"
#include "interface/set_operations.h"

namespace {

// One buffer of NSIS's string size, released when it goes out of scope;
// null when it could not be allocated.
template <typename Unit>
class StringBuffer {
 public:
  explicit StringBuffer(unsigned int units)
      : text_(units == 0 ? nullptr : static_cast<Unit*>(std::calloc(units, sizeof(Unit)))) {}
  ~StringBuffer() { std::free(text_); }
  StringBuffer(const StringBuffer&) = delete;
  StringBuffer& operator=(const StringBuffer&) = delete;

  Unit* get() const { return text_; }

 private:
  Unit* text_;
};

// A set of mode 1, released when it goes out of scope; null when
// CreateStats would have returned null.
class OwnedStats {
 public:
  OwnedStats() : stats_(installstats::BuildStats(1)) {}
  ~OwnedStats() {
    if (stats_ != nullptr)
      installstats::ReleaseStats(stats_);
  }
  OwnedStats(const OwnedStats&) = delete;
  OwnedStats& operator=(const OwnedStats&) = delete;

  Stats* get() const { return stats_; }

 private:
  Stats* stats_;
};

// The item's name as UTF-16, from the stack's text of at most units units.
bool WideName(const TCHAR* name, wchar_t* wide, unsigned int units) {
#ifdef UNICODE
  lstrcpynW(wide, name, static_cast<int>(units));
  return true;
#else
  return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(units)) != 0;
#endif
}

#ifndef UNICODE
// Ends text after its whole characters that fit in units bytes, NUL
// included, so that a double-byte character is never cut in two.
void CutToWholeCharacters(char* text, unsigned int units) {
  char* end = text;
  while (*end != '\0') {
    char* next = CharNextA(end);
    if (static_cast<unsigned int>(next - text) >= units)
      break;
    end = next;
  }
  *end = '\0';
}
#endif

// Pushes value, cut to what a stack entry of units units holds. In an ANSI
// installer a character that the code page lacks becomes its default
// character.
bool PushValue(const wchar_t* value, unsigned int units) {
#ifdef UNICODE
  (void)units;
  pushstring(value);  // at most g_stringsize units, NUL included; a value is far shorter
  return true;
#else
  int bytes = WideCharToMultiByte(CP_ACP, 0, value, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return false;
  StringBuffer<char> ansi(static_cast<unsigned int>(bytes));
  if (ansi.get() == nullptr ||
      WideCharToMultiByte(CP_ACP, 0, value, -1, ansi.get(), bytes, nullptr, nullptr) != bytes) {
    return false;
  }
  CutToWholeCharacters(ansi.get(), units);
  pushstring(ansi.get());
  return true;
#endif
}

// The value of the item named name, pushed; false when there is none.
bool PushItemValue(const wchar_t* name, unsigned int units) {
  OwnedStats stats;
  if (stats.get() == nullptr)
    return false;
  StatsItem item;
  while (installstats::HandOutNextItem(stats.get(), &item)) {
    if (item.name != nullptr && std::wcscmp(item.name, name) == 0)
      return PushValue(item.value, units);
  }
  return false;
}

}  // namespace

extern "C" __declspec(dllexport) void __cdecl GetItem(HWND, int string_size, TCHAR* variables,
                                                      stack_t** stacktop, extra_parameters* extra) {
  EXDLL_INIT();
  unsigned int units = g_stringsize;
  bool found = false;
  StringBuffer<TCHAR> name(units);
  if (name.get() == nullptr) {
    // The name still leaves the stack, so that the script's Pop takes the
    // empty string pushed below and the stack stays as the script expects.
    TCHAR discarded[1];
    popstringn(discarded, 1);
  } else if (popstringn(name.get(), static_cast<int>(units)) == 0) {
    StringBuffer<wchar_t> wide_name(units);
    found = wide_name.get() != nullptr && WideName(name.get(), wide_name.get(), units) &&
            PushItemValue(wide_name.get(), units);
  }
  if (!found) {
    pushstring(TEXT(""));
    if (extra != nullptr)
      extra->exec_flags->exec_error = 1;
  }
}
