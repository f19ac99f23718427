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

}  // namespace statsdump

#endif  // STATSDUMP_UTF16_TO_UTF8_H
