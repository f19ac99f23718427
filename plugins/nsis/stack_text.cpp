#include "stack_text.h"

#include <windows.h>

#include <cwchar>

namespace nsis_plugin {

using installstats::GrowableBuffer;

namespace {

bool IsFirstHalf(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsSecondHalf(wchar_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 and GB18030 hold every character, so they have no look-alikes to
// avoid, and Windows refuses the flag and the default character for them.
bool HoldsEveryCharacter(unsigned int code_page) {
  return code_page == CP_UTF8 || code_page == 54936;
}

// The bytes of value's first units units in code_page, written to bytes
// when it is not null; 0 for an empty text or a failed conversion.
int Convert(const wchar_t* value, std::size_t units, unsigned int code_page, char* bytes,
            int room) {
  if (units == 0) {
    return 0;
  }
  const bool complete = HoldsEveryCharacter(code_page);
  return WideCharToMultiByte(code_page, complete ? 0 : WC_NO_BEST_FIT_CHARS, value,
                             static_cast<int>(units), bytes, room, complete ? nullptr : "?",
                             nullptr);
}

}  // namespace

std::size_t WholeCharacterCut(const wchar_t* text, std::size_t cut) {
  if (cut != 0 && IsFirstHalf(text[cut - 1]) && IsSecondHalf(text[cut])) {
    return cut - 1;
  }
  return cut;
}

bool ToWideEntry(const wchar_t* value, std::size_t room, GrowableBuffer<wchar_t>* entry) {
  if (room == 0) {
    return false;
  }
  const std::size_t length = std::wcslen(value);
  const std::size_t units = WholeCharacterCut(value, length < room ? length : room - 1);
  if (!entry->Resize(units + 1)) {
    return false;
  }
  std::wmemcpy(entry->Data(), value, units);
  entry->Data()[units] = L'\0';
  return true;
}

bool ToCodePageEntry(const wchar_t* value, std::size_t room, unsigned int code_page,
                     GrowableBuffer<char>* entry) {
  if (room == 0) {
    return false;
  }
  std::size_t units = std::wcslen(value);
  int bytes = Convert(value, units, code_page, nullptr, 0);
  while (units != 0 && bytes > 0 && static_cast<std::size_t>(bytes) >= room) {
    units = WholeCharacterCut(value, units - 1);
    bytes = Convert(value, units, code_page, nullptr, 0);
  }
  if (units != 0 && bytes <= 0) {
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(bytes);
  if (!entry->Resize(size + 1) || Convert(value, units, code_page, entry->Data(), bytes) != bytes) {
    return false;
  }
  entry->Data()[size] = '\0';
  return true;
}

}  // namespace nsis_plugin
