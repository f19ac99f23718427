// Wide text for the Windows tests: the bytes of registry values and INI
// files, and text shown readably in failure messages.
#ifndef INSTALLSTATS_TESTS_DLL_UNDER_WINE_WIDE_TEXT_H
#define INSTALLSTATS_TESTS_DLL_UNDER_WINE_WIDE_TEXT_H

#include <string>

#include "utf16_bytes.h"

namespace wine_test {

static_assert(sizeof(wchar_t) == 2, "Windows wide text is UTF-16");

using test_text::Utf16LeBytes;

// ASCII text as UTF-16, unit for byte.
inline std::wstring Widened(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// count NUL units.
inline std::string NulUnits(std::size_t count) {
  return std::string(2 * count, '\0');
}

// A UTF-16LE text file: its byte-order mark, then the units of text.
inline std::string Utf16LeFile(const std::wstring& text) {
  return test_text::kUtf16LeMark + Utf16LeBytes(text);
}

using test_text::Readable;

}  // namespace wine_test

#endif  // INSTALLSTATS_TESTS_DLL_UNDER_WINE_WIDE_TEXT_H
