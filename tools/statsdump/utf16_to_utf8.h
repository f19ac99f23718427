// Conversion of the plug-in's UTF-16 text into the UTF-8 that statsdump prints.
#ifndef STATSDUMP_UTF16_TO_UTF8_H
#define STATSDUMP_UTF16_TO_UTF8_H

#include <string>

#include "installstats.h"

namespace statsdump {

// The NUL-terminated UTF-16 text as UTF-8. Surrogate pairs become one
// four-byte sequence; a surrogate without its partner becomes U+FFFD, so
// the output is always valid UTF-8.
std::string Utf16ToUtf8(const StatsChar* text);

// The same for a text held as char16_t units, as the platform layer keeps
// them; it ends at its first NUL.
inline std::string Utf16ToUtf8(const std::u16string& text) {
  return Utf16ToUtf8(reinterpret_cast<const StatsChar*>(text.c_str()));
}

}  // namespace statsdump

#endif  // STATSDUMP_UTF16_TO_UTF8_H
