// The platform's own text for command-line arguments and file names: UTF-16
// on Windows, so that any file name reaches LoadLibraryW intact; bytes
// (normally UTF-8) elsewhere.
#ifndef STATSDUMP_NATIVE_STRING_H
#define STATSDUMP_NATIVE_STRING_H

#include <string>

#include "utf16_to_utf8.h"

namespace statsdump {

#if defined(_WIN32)
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;

// The text as UTF-8, for messages.
inline std::string NativeToUtf8(const NativeString& text) {
#if defined(_WIN32)
  return Utf16ToUtf8(text.c_str());
#else
  return text;
#endif
}

}  // namespace statsdump

#endif  // STATSDUMP_NATIVE_STRING_H
